// The paths of include files: relative to the including file, and compared
// in one spelling so that a loop is found however its names are written.
#include <gtest/gtest.h>

#include "deck/Deck_Files.hpp"

namespace {

TEST(Deck_Files, IncludedPaths) {
    const struct {
        const char* including;
        const char* name;
        const char* path;
    } cases[] = {
        {"main.inp", "sub.inp", "sub.inp"},
        {"decks/main.inp", "sub.inp", "decks/sub.inp"},
        {"decks/main.inp", "../other/sub.inp", "decks/../other/sub.inp"},
        {"C:\\decks\\main.inp", "sub.inp", "C:\\decks\\sub.inp"},
        {"decks/main.inp", "/abs/sub.inp", "/abs/sub.inp"},
        {"decks/main.inp", "D:\\abs\\sub.inp", "D:\\abs\\sub.inp"},
    };
    for (const auto& c : cases) EXPECT_EQ(a2m::included_path(c.including, c.name), c.path) << c.name;
}

TEST(Deck_Files, NormalPaths) {
    const struct {
        const char* path;
        const char* normal;
    } cases[] = {
        {"a.inp", "a.inp"},
        {"./a.inp", "a.inp"},
        {"sub/../a.inp", "a.inp"},
        {"sub\\.\\b.inp", "sub/b.inp"},
        {"../x/a.inp", "../x/a.inp"},
        {"/d//e/../a.inp", "/d/a.inp"},
        {"sub/b/../../a.inp", "a.inp"},
    };
    for (const auto& c : cases) EXPECT_EQ(a2m::normal_path(c.path), c.normal) << c.path;
}

}  // namespace
