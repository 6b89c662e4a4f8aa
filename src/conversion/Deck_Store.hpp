// The deck held in memory: its significant lines (not blank, not comments
// starting with "**"), left-adjusted and cut at 256 characters, in file order.
//
// The lines are kept compactly in one block, each at its own length and
// followed by a line feed, so a deck of tens of millions of lines costs
// little more than its own size. Trailing blanks are not kept: every reader
// of a deck line treats them as padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace a2m {

class Deck_Store {
public:
    static constexpr std::size_t line_length = 256;

    // Reads the deck file once; a deck that cannot be opened or a store that
    // cannot be allocated ends the run with a report.
    void load(std::string_view path);
    // Keeps the significant lines of `bytes` (for tools and tests).
    void load_bytes(std::string_view bytes);
    void release();

    // Number of lines kept (n).
    std::int32_t size() const { return count_; }

    // Forward walk over the kept lines; `offset` identifies a line so that a
    // stage can come back to it.
    class Cursor {
    public:
        Cursor(const char* position, const char* end) : position_(position), end_(end) { find_end(); }
        bool at_end() const { return position_ == end_; }
        std::string_view line() const { return {position_, static_cast<std::size_t>(line_end_ - position_)}; }
        void next() {
            position_ = line_end_ + 1;
            find_end();
        }
        const char* position() const { return position_; }

    private:
        void find_end() {
            if (position_ == end_) {
                line_end_ = end_;
                return;
            }
            line_end_ = static_cast<const char*>(std::memchr(position_, '\n', static_cast<std::size_t>(end_ - position_)));
        }
        const char* position_;
        const char* end_;
        const char* line_end_ = nullptr;
    };

    Cursor begin() const { return {data_.get(), data_.get() + used_}; }
    // The line at `position`; a null position is the end of the deck.
    Cursor at(const char* position) const {
        const char* end = data_.get() + used_;
        return {position ? position : end, end};
    }
    const char* data() const { return data_.get(); }
    std::size_t bytes() const { return used_; }

private:
    struct Free {
        void operator()(char* p) const;
    };
    void keep_significant_lines(std::size_t size);

    std::unique_ptr<char[], Free> data_;
    std::size_t used_ = 0;
    std::int32_t count_ = 0;
};

}  // namespace a2m
