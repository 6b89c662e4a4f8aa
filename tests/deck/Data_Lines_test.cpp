// The stretches of a block's data that workers read on their own: over
// small read windows, with every kind of line end, blank and comment lines,
// lines longer than a stretch and records continued over lines, each line
// is read once, in order, by the stretch it starts in, and no stretch starts
// inside a record.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Child_Process.hpp"
#include "base/Whole_File.hpp"
#include "deck/Data_Lines.hpp"
#include "deck/Deck_Reading.hpp"

using namespace test_support;

namespace {

// A deck of one *Element block of 9-item records and what its data holds:
// the significant lines in order, and for each whether a record starts
// with it.
struct Element_Deck {
    std::string text;
    std::vector<std::string> lines;
    std::vector<bool> starts;
};

Element_Deck element_deck(int records) {
    Element_Deck deck;
    deck.text = "*Node\n1, 0., 0., 0.\n*Element, type=C3D8\n";
    const char* ends[] = {"\n", "\r\n", "\r"};
    auto add = [&](const std::string& line, bool starts, int k) {
        deck.text += line + ends[k % 3];
        deck.lines.push_back(line);
        deck.starts.push_back(starts);
    };
    for (int r = 1; r <= records; ++r) {
        const std::string label = std::to_string(r);
        switch (r % 7) {
        case 0:  // one record over three lines, blank lines among them (a comment line
                 // ends a range of the block's data, and with it a record)
            add(label + ", 1, 2,", true, r);
            deck.text += "\n  \t\r\n";
            add("3, 4, 5,", false, r + 1);
            add("6, 7, 8", false, r + 2);
            break;
        case 1:  // a full record with a trailing comma: the next line starts one
            add(label + ", 1, 2, 3, 4, 5, 6, 7, 8,", true, r);
            break;
        case 2:  // a record whose line is longer than a stretch
            add(label + ", 1, 2, 3, 4, 5, 6, 7," + std::string(3000, ' ') + "8", true, r);
            break;
        case 3:  // a comment longer than a stretch before it
            deck.text += "**" + std::string(2500, '-') + "\n";
            add(label + ",1,2,3,4,5,6,7,8", true, r);
            break;
        default: add(label + ", 1, 2, 3, 4, 5, 6, 7, 8", true, r);
        }
    }
    deck.text += "*Elset, elset=E, generate\n1, 10, 1\n";
    return deck;
}

const a2m::Keyword_Block& block_of(const a2m::Deck_Text& deck, const char* keyword) {
    for (const auto& block : deck.blocks())
        if (block.line.is(keyword)) return block;
    throw std::runtime_error("no block");
}

struct Read_Stretches {
    std::vector<std::vector<std::string>> lines;  // by stretch
    std::vector<std::size_t> firsts;
    std::size_t rows = 0;
    std::size_t highest_index = 0;
};

Read_Stretches read_stretches(const a2m::Keyword_Block& block, bool records_continue, std::size_t stop_after) {
    Read_Stretches read;
    const std::size_t count = a2m::data_stretch_count(block);
    read.lines.resize(count);
    read.firsts.assign(count, SIZE_MAX);
    std::vector<std::atomic<bool>> busy(a2m::data_stretch_slots());
    std::atomic<std::size_t> highest{0};
    std::atomic<bool> slot_shared{false};
    const auto failure = a2m::for_each_stretch_in_order(
        block, records_continue, 9,
        [&](const a2m::Data_Stretch& stretch) {
            if (busy[stretch.slot].exchange(true)) slot_shared = true;
            std::size_t h = highest.load();
            while (stretch.index > h && !highest.compare_exchange_weak(h, stretch.index)) {}
            auto& lines = read.lines[stretch.index];
            a2m::for_each_data_line(stretch.begin, stretch.end, [&](std::string_view line) {
                lines.emplace_back(line);
                return true;
            });
            return lines.size();
        },
        [&](unsigned slot, std::size_t index, std::size_t first, std::size_t rows) {
            EXPECT_EQ(rows, read.lines[index].size());
            read.firsts[index] = first;
            busy[slot] = false;
        },
        [&](std::size_t index) { return index > stop_after; }, read.rows);
    EXPECT_EQ(failure.index, SIZE_MAX);
    EXPECT_FALSE(slot_shared) << "a slot given to a stretch before its stretch was placed";
    read.highest_index = highest.load();
    return read;
}

TEST(Data_Lines, StretchesReadEachLineOnceAndKeepRecordsWhole) {
    Scratch_Directory dir;
    const Element_Deck deck = element_deck(400);
    dir.write("model.inp", deck.text);
    a2m::Deck_Text text;
    text.load(dir.file("model.inp"));
    const std::size_t window = a2m::read_window_bytes();
    a2m::set_read_window_bytes(1024);
    for (bool records_continue : {true, false}) {
        SCOPED_TRACE(records_continue ? "records" : "lines");
        const a2m::Keyword_Block& block = block_of(text, "ELEMENT");
        ASSERT_GT(a2m::data_stretch_count(block), 30u);

        const Read_Stretches read = read_stretches(block, records_continue, SIZE_MAX);
        std::vector<std::string> all;
        std::size_t before = 0;
        for (std::size_t c = 0; c < read.lines.size(); ++c) {
            EXPECT_EQ(read.firsts[c], before) << "stretch " << c;
            if (records_continue && !read.lines[c].empty()) {
                EXPECT_TRUE(deck.starts[before]) << "stretch " << c << " starts inside a record: " << read.lines[c][0];
            }
            all.insert(all.end(), read.lines[c].begin(), read.lines[c].end());
            before += read.lines[c].size();
        }
        EXPECT_EQ(read.rows, deck.lines.size());
        EXPECT_EQ(all, deck.lines);
    }
    // Once told to stop, no stretch after is started.
    const Read_Stretches stopped = read_stretches(block_of(text, "ELEMENT"), true, 5);
    EXPECT_LE(stopped.highest_index, 5u);
    a2m::set_read_window_bytes(window);
}

}  // namespace
