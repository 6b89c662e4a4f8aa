// Whether the deck's conversion met a problem (an illegal line, a block left
// out, a node number without a node, ...). Such a run still goes to its end,
// but its exit status is 3 instead of 0.
#pragma once

namespace a2m {

inline constexpr int exit_clean = 0;
inline constexpr int exit_deck_problems = 3;

class Deck_Problems {
public:
    void note() { any_ = true; }
    bool any() const { return any_; }
    // The exit status of a run that went to its end.
    int exit_status() const { return any_ ? exit_deck_problems : exit_clean; }

private:
    bool any_ = false;
};

}  // namespace a2m
