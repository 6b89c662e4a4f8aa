#include "record/Digit_Words.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define A2M_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define A2M_UNDER_SANITIZER 1
#endif
#endif

using namespace a2m::record;

namespace {

constexpr bool little_endian = std::endian::native == std::endian::little;

// Every number below 10^8 against a decimal counter of eight characters
// that counts along (its start from snprintf), in ranges on several
// threads. Under the sanitizers, which make each call many times slower,
// every 997th number and the first and last 100,000 are checked.
TEST(Digit_Words, EightDigitsOfEveryNumberBelowTenToTheEight) {
    if (!little_endian) GTEST_SKIP() << "the digits are written as a little-endian word";
    constexpr std::uint32_t all = 100'000'000;
#if defined(A2M_UNDER_SANITIZER)
    constexpr std::uint32_t step = 997;
    std::printf("under the sanitizers: every %u-th number and the first and last 100,000\n", step);
#else
    constexpr std::uint32_t step = 1;
#endif
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::atomic<std::uint32_t> wrong{0}, first_wrong{all};
    auto check_range = [&](std::uint32_t begin, std::uint32_t end, std::uint32_t stride) {
        char counter[9];
        std::snprintf(counter, sizeof counter, "%08u", static_cast<unsigned>(begin));
        for (std::uint32_t n = begin; n < end;) {
            const std::uint64_t word = digit_words::eight_digits(n);
            if (std::memcmp(&word, counter, 8) != 0) {
                ++wrong;
                std::uint32_t seen = first_wrong.load();
                while (n < seen && !first_wrong.compare_exchange_weak(seen, n)) {}
            }
            // The counter follows n by `stride`.
            for (std::uint32_t k = 0; k < stride && n < end; ++k) {
                ++n;
                for (int place = 7; place >= 0 && ++counter[place] > '9'; --place) counter[place] = '0';
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        const std::uint32_t begin = static_cast<std::uint32_t>(std::uint64_t{all} * t / threads);
        const std::uint32_t end = static_cast<std::uint32_t>(std::uint64_t{all} * (t + 1) / threads);
        workers.emplace_back(check_range, begin, end, step);
    }
    for (auto& worker : workers) worker.join();
    if (step > 1) {
        check_range(0, 100'000, 1);
        check_range(all - 100'000, all, 1);
    }
    EXPECT_EQ(wrong.load(), 0u) << "the first wrong number: " << first_wrong.load();
}

// Eight bytes with every byte value in every lane, behind digits and
// before digits or other bytes: the length of the leading run of digits
// and its value, against a byte-wise reading.
TEST(Digit_Words, DigitRunWithEveryByteInEveryLane) {
    if (!little_endian) GTEST_SKIP() << "the words are read as little-endian";
    const char* backgrounds[] = {"98765432", "00000000", "\xff\xff\xff\xff\xff\xff\xff\xff",
                                 "////////", "::::::::", "\x00\x00\x00\x00\x00\x00\x00\x00",
                                 "12345678"};
    for (const char* background : backgrounds) {
        for (int lane = 0; lane < 8; ++lane) {
            for (int value = 0; value < 256; ++value) {
                char bytes[8];
                std::memcpy(bytes, background, 8);
                bytes[lane] = static_cast<char>(value);
                int length = 0;
                std::uint64_t expected = 0;
                while (length < 8 && bytes[length] >= '0' && bytes[length] <= '9')
                    expected = expected * 10 + static_cast<unsigned>(bytes[length++] - '0');
                std::uint64_t word;
                std::memcpy(&word, bytes, 8);
                std::uint64_t got = 0;
                ASSERT_EQ(digit_words::word_digit_run(word, got), length)
                    << "byte " << value << " in lane " << lane << " of " << background;
                ASSERT_EQ(got, expected) << "byte " << value << " in lane " << lane;
                ASSERT_EQ(digit_words::word_digit_length(word), length);
            }
        }
    }
}

TEST(Digit_Words, PowersOfTen) {
    std::uint64_t power = 1;
    for (std::size_t k = 0; k < std::size(digit_words::powers_of_ten); ++k, power *= 10)
        EXPECT_EQ(digit_words::powers_of_ten[k], power) << k;
    EXPECT_EQ(std::size(digit_words::powers_of_ten), 20u);
}

}  // namespace
