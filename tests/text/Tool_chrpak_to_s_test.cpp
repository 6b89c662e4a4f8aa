/*
 * Checks the routines that write a digit, a 32-bit integer, a float or a double as characters. The
 * text tests make a string of the wanted length, let the routine overwrite it in place and compare
 * the whole string, so leftovers after the number count as failures. The string's size is the
 * field width, and the same value may come with several lengths to show where it fits, is cut or
 * turns into stars.
 */
#include "text/Tool_chrpak_to_s.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Fixed_Length.hpp"

namespace {

using test_support::padded;

TEST(Tool_chrpak_to_s, DigitToCharacter) {
    const std::pair<std::int32_t, char> cases[] = {
        {0, '0'}, {5, '5'}, {9, '9'}, {-1, '*'}, {10, '*'}, {std::numeric_limits<std::int32_t>::min(), '*'},
    };
    for (const auto& [digit, expected] : cases) {
        // '?' is neither a digit nor a star, so a call that leaves ch unset fails.
        char ch = '?';
        Tool_chrpak_digit_to_ch(digit, ch);
        EXPECT_EQ(ch, expected) << digit;
    }
}

struct Integer_Text_Case {
    std::int32_t value;
    std::size_t length;
    std::string text;
};

TEST(Tool_chrpak_to_s, IntegerLeftAdjusted) {
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    // The sign counts towards the width: -12345 fills six characters, -123456 needs seven and
    // gives stars. The least integer has no positive counterpart in 32 bits, so its digits cannot
    // come from a plain negation.
    const Integer_Text_Case cases[] = {
        {0, 6, "0"},
        {42, 6, "42"},
        {-42, 6, "-42"},
        {123456, 6, "123456"},
        {1234567, 6, "******"},
        {-12345, 6, "-12345"},
        {-123456, 6, "******"},
        {-5, 1, "*"},
        {7, 1, "7"},
        {10, 1, "**"},
        {-1, 2, "-1"},
        {-10, 2, "**"},
        {0, 0, ""},
        {std::numeric_limits<std::int32_t>::max(), 10, "2147483647"},
        {min, 11, "-2147483648"},
        {min, 20, "-2147483648"},
        {min, 10, "**********"},
    };
    for (const auto& c : cases) {
        // The old content must not show through.
        std::string text(c.length, 'x');
        Tool_chrpak_i4_to_s_left(c.value, text);
        // A text longer than the length stands for stars over the whole length: {10, 1, "**"}
        // compares with a single star.
        const std::string expected = c.text.size() <= c.length ? padded(c.text, c.length) : std::string(c.length, '*');
        EXPECT_EQ(text, expected) << c.value << " into " << c.length;
    }
}

struct Real_Text_Case {
    double value;
    std::size_t length;
    std::string text;
};

TEST(Tool_chrpak_to_s, SinglePrecisionShapes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Neighbouring floats test the limits: 999999.4375 is the last one before 999999.5, and
    // 2147483520 the last before 2^31, which no longer fits 32 bits. The cut comes before the plus
    // sign goes: 0.123457E+07 cut to ten is 0.123457E+, which leaves nine characters and a blank.
    const Real_Text_Case cases[] = {
        // Whole numbers in the 32-bit range.
        {3.0f, 20, "3"},
        {-0.0f, 20, "0"},
        {-120.0f, 20, "-120"},
        {1234567.0f, 20, "1234567"},
        {2147483520.0f, 20, "2147483520"},
        {-2147483648.0f, 20, "-2147483648"},
        // Six decimals below 999999.5.
        {3.5f, 20, "3.500000"},
        {0.25f, 20, "0.250000"},
        {-0.25f, 20, "-0.250000"},
        {0.1f, 20, "0.100000"},
        {1e-7f, 20, "0.000000"},
        {-1e-7f, 20, "-0.000000"},
        {0.6666667f, 20, "0.666667"},
        {999999.4375f, 20, "999999.437500"},
        {-999999.4375f, 20, "-999999.437500"},
        // The exponent shape, its plus sign removed.
        {999999.5f, 20, "0.100000E07"},
        {1234567.5f, 20, "0.123457E07"},
        {-1234567.5f, 20, "-0.123457E07"},
        {2147483648.0f, 20, "0.214748E10"},
        {3.0e9f, 20, "0.300000E10"},
        {-5.0e9f, 20, "-0.500000E10"},
        {std::numeric_limits<float>::max(), 20, "0.340282E39"},
        {nan, 20, "NaN"},
        {infinity, 20, "Infinity"},
        {-infinity, 20, "-Infinity"},
        // A short text cuts the number text.
        {3.5f, 5, "3.500"},
        {1234567.5f, 10, "0.123457E"},
        {1234567.5f, 9, "0.123457E"},
        {-infinity, 3, "-In"},
        {3.0f, 0, ""},
        {-999999.4375f, 14, "-999999.437500"},
    };
    for (const auto& c : cases) {
        std::string text(c.length, 'x');
        Tool_chrpak_r4_to_s_left(static_cast<float>(c.value), text);
        EXPECT_EQ(text, padded(c.text, c.length)) << c.value << " into " << c.length;
    }
}

TEST(Tool_chrpak_to_s, DoublePrecisionGeneralNotation) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Nonzero finite values keep six significant digits. 999999.4 rounds to 999999 and stays in
    // fixed notation; 999999.5 rounds to 10^6 and takes an exponent. The mantissa lies from 0.1 to
    // below 1, so 1e99 already has the exponent 100.
    const Real_Text_Case cases[] = {
        {0.0, 20, "0.0"},
        {-0.0, 20, "0.0"},
        {1.5, 20, "1.50000"},
        {-1.5, 20, "-1.50000"},
        {123.456, 20, "123.456"},
        {0.25, 20, "0.250000"},
        {12345.67, 20, "12345.7"},
        {999999.0, 20, "999999."},
        {-999999.0, 20, "-999999."},
        {999999.4, 20, "999999."},
        {0.1, 20, "0.100000"},
        // The rounded magnitude decides the notation.
        {0.09999999, 20, "0.100000"},
        {0.0999999, 20, "0.999999E-01"},
        {9.9999996, 20, "10.0000"},
        {999999.5, 20, "0.100000E+07"},
        {1234567.0, 20, "0.123457E+07"},
        {0.05, 20, "0.500000E-01"},
        {-0.05, 20, "-0.500000E-01"},
        {9.99999e98, 20, "0.999999E+99"},
        // Three exponent digits leave the letter out.
        {1e99, 20, "0.100000+100"},
        {1e100, 20, "0.100000+101"},
        // 1.0E101 is 0.1 times 10^102.
        {1.0e101, 20, "0.100000+102"},
        {1e-308, 20, "0.100000-307"},
        {std::numeric_limits<double>::max(), 20, "0.179769+309"},
        {std::numeric_limits<double>::denorm_min(), 20, "0.494066-323"},
        {nan, 20, "NaN"},
        {infinity, 20, "Infinity"},
        {-infinity, 20, "-Infinity"},
        {1.5, 14, "1.50000"},
    };
    for (const auto& c : cases) {
        // Blanks, not 'x': at length 20 the last six positions are not written, and an 'x' there
        // would stay in the result.
        std::string text(c.length, ' ');
        Tool_chrpak_r8_to_s_left(c.value, text);
        EXPECT_EQ(text, padded(c.text, c.length)) << c.value << " into " << c.length;
    }
}

TEST(Tool_chrpak_to_s, DoublePrecisionTextShorterThanFourteen) {
    // 1.50000 would fit in thirteen characters, yet any length below fourteen gives stars
    // throughout.
    for (std::size_t length : {0u, 1u, 13u}) {
        std::string text(length, ' ');
        Tool_chrpak_r8_to_s_left(1.5, text);
        EXPECT_EQ(text, std::string(length, '*')) << length;
    }
}

TEST(Tool_chrpak_to_s, DoublePrecisionKeepsPositionsAfterTheFourteenth) {
    // The three blanks before the number move to the end of all twenty positions, so abcdef shifts
    // from position 15 to 12.
    std::string text = std::string(14, 'x') + "abcdef";
    Tool_chrpak_r8_to_s_left(1.5, text);
    // "   1.50000    abcdef", then left-adjusted as a whole.
    EXPECT_EQ(text, "1.50000    abcdef   ");
}

}  // namespace
