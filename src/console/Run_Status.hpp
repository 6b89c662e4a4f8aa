// Whether the deck's conversion met a problem (an illegal line, a block left
// out, a node number without a node, ...). Such a run still goes to its end,
// but its exit status is 3 instead of 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace a2m {

// A note or error line of the console, as often as it was printed.
struct Deck_Message {
    std::string kind;  // "note" or "error"
    std::string text;  // the line without its leading blanks
    std::int64_t times = 0;
    // The first case and the deck line of a line whose text names neither;
    // unknown: none given and 0.
    std::optional<std::string> first;
    std::int64_t line = 0;
};

inline constexpr int exit_clean = 0;
inline constexpr int exit_deck_problems = 3;

class Deck_Problems {
public:
    void note() { any_ = true; }
    // A problem with its console line, kept for the run's report: lines of
    // the same text count together, in the order of their first printing.
    void note(std::string_view kind, std::string_view line) {
        any_ = true;
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        for (auto& message : messages_)
            if (message.kind == kind && message.text == line) {
                ++message.times;
                return;
            }
        messages_.push_back({std::string(kind), std::string(line), 1, std::nullopt, 0});
    }
    // The first case and the deck line of a problem already noted, for the
    // report; a first case and a line once given stay.
    void place(std::string_view kind, std::string_view line, std::optional<std::string> first, std::int64_t deck_line) {
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        for (auto& message : messages_)
            if (message.kind == kind && message.text == line) {
                if (!message.first) message.first = std::move(first);
                if (message.line == 0) message.line = deck_line;
                return;
            }
    }
    const std::vector<Deck_Message>& messages() const { return messages_; }
    bool any() const { return any_; }
    // The exit status of a run that went to its end.
    int exit_status() const { return any_ ? exit_deck_problems : exit_clean; }

private:
    bool any_ = false;
    std::vector<Deck_Message> messages_;
};

}  // namespace a2m
