/*
 * Compares the text that the field writers append for doubles, 32-bit integers and logicals, and
 * the list-directed lines made of strings and integers, with texts known in advance or made by a
 * second formatter. Tables of literal texts pin down the shapes and the limits. Generated values
 * then go both to the writer and to a reference, exponent_field_reference for doubles and snprintf
 * for integers, and the two texts must match character for character. The generators start from
 * fixed seeds, so a failure comes back on the next run with the same library.
 */
#include "record/Record_Fields.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Transcript.hpp"

using namespace a2m;

namespace {

// Starts from an empty string, so the result is the appended field alone, leading blanks included.
std::string exponent_field(double value) {
    std::string out;
    record::append_exponent_field(out, value);
    return out;
}

struct Exponent_Case {
    double value;
    const char* field;
};

// The fraction lies between 0.1 and 1, so the exponent is one more than in scientific notation:
// 100.0 is 0.1 times 10 to the 3rd and ends in E+03. The field stays 20 characters wide
// throughout. An exponent of three digits therefore takes the place of the letter: 1e-100 ends in
// E-99, while 1e-101 ends in -100.
TEST(Exponent_Field, Shapes) {
    const Exponent_Case cases[] = {
        {1.5, "  0.150000000000E+01"},
        {-1.5, " -0.150000000000E+01"},
        {0.0, "  0.000000000000E+00"},
        {-0.0, " -0.000000000000E+00"},
        {100.0, "  0.100000000000E+03"},
        {0.1, "  0.100000000000E+00"},
        {2.0 / 3.0, "  0.666666666667E+00"},
        {-2.5e-7, " -0.250000000000E-06"},
        {1e-100, "  0.100000000000E-99"},
        {1e-101, "  0.100000000000-100"},
        {1e100, "  0.100000000000+101"},
        {1e98, "  0.100000000000E+99"},
        {1e99, "  0.100000000000+100"},
        {std::numeric_limits<double>::denorm_min(), "  0.494065645841-323"},
        {std::numeric_limits<double>::max(), "  0.179769313486+309"},
        {0.5, "  0.500000000000E+00"},
        {-3.0, " -0.300000000000E+01"},
        // Rounding that carries into a new leading digit.
        {0.99999999999951, "  0.100000000000E+01"},
        {9.9999999999995e99, "  0.100000000000+101"},
        // The double nearest to 0.9999999999995 lies just below the halfway point.
        {0.9999999999995, "  0.999999999999E+00"},
        // Exact ties go to the even digit.
        {100000000000.5, "  0.100000000000E+12"},
        {100000000001.5, "  0.100000000002E+12"},
        {std::numeric_limits<double>::quiet_NaN(), "                 NaN"},
        {std::numeric_limits<double>::infinity(), "            Infinity"},
        {-std::numeric_limits<double>::infinity(), "           -Infinity"},
    };
    // Texts are compared, not values, so NaN and the sign of zero are checked like any other case.
    for (const auto& c : cases) EXPECT_EQ(exponent_field(c.value), c.field) << c.value;
}

// The reference: the C library's exact conversion in the field's shape.
using test_support::exponent_field_reference;

// Random bits spread the values evenly over the binary exponents, so very large and very small
// numbers come up as often as those near 1.
TEST(Exponent_Field, AgreesWithExactDecimalConversionOnRandomBitPatterns) {
    std::mt19937_64 generator(20261222);
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t bits = generator();
        double value;
        // Copies the bits as they are; a cast would convert the integer's value instead.
        std::memcpy(&value, &bits, sizeof value);
        // An exponent of all ones means NaN or infinity; their texts are fixed in the Shapes
        // table.
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(exponent_field(value), exponent_field_reference(value)) << std::hexfloat << value;
    }
}

TEST(Exponent_Field, AgreesWithExactDecimalConversionOnRandomValuesOfDeckMagnitude) {
    std::mt19937_64 generator(7);
    std::uniform_real_distribution<double> exponent(-17.0, 17.0);
    for (int i = 0; i < 300000; ++i) {
        // Drawing the exponent rather than the value gives each power of ten from 1e-17 to 1e17
        // the same share. A uniform draw of the value would put nearly all of them near the upper
        // end.
        double value = std::pow(10.0, exponent(generator)) * (generator() % 2 ? 1.0 : -1.0);
        ASSERT_EQ(exponent_field(value), exponent_field_reference(value)) << std::hexfloat << value;
    }
}

TEST(Exponent_Field, AgreesWithExactDecimalConversionOnShortDecimals) {
    // Values read from decks mostly have few digits: the field's fast path.
    std::mt19937_64 generator(42);
    for (int i = 0; i < 200000; ++i) {
        int digits = 1 + static_cast<int>(generator() % 13);
        std::uint64_t mantissa = generator() % 10000000000000ULL;
        int exponent = static_cast<int>(generator() % 640) - 320;
        char text[64];
        std::snprintf(text, sizeof text, "%.*llue%d", digits, static_cast<unsigned long long>(mantissa), exponent);
        double value = std::strtod(text, nullptr);
        if (generator() % 2) value = -value;
        // A mantissa of up to 13 digits with an exponent of up to 319 can pass the largest double,
        // and strtod then returns infinity.
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(exponent_field(value), exponent_field_reference(value)) << text;
    }
    // Both sides of a limit: the smallest normal double and the subnormal just below it, twelve
    // nines against a thirteenth digit, and integers of twelve and of thirteen digits.
    for (double value : {std::numeric_limits<double>::min(), std::nextafter(std::numeric_limits<double>::min(), 0.0),
                         0.999999999999, 0.9999999999995, 123456789012.0, 1234567890123.0, 5e-324, 1e-310})
        EXPECT_EQ(exponent_field(value), exponent_field_reference(value)) << value;
}

TEST(Exponent_Field, AgreesWithExactDecimalConversionAroundPowersOfTenAndHalfwayPoints) {
    // Where the digit count of the scaled value changes, and exact ties of
    // the twelfth digit: n + 1/2 (n of 12 digits), n * 10 + 5 and n * 100 + 50
    // (n of 12 digits: ties one and two places beyond the twelfth digit), and
    // such ties scaled by powers of two.
    std::vector<double> values;
    for (int j = -60; j <= 60; ++j) {
        // strtod gives the double nearest to the power of ten, which repeated multiplication would
        // not guarantee. Its lower neighbour tests the carry: the double just below 1000 still
        // rounds to 0.100000000000E+04 at twelve digits.
        double power = std::strtod(("1e" + std::to_string(j)).c_str(), nullptr);
        values.insert(values.end(), {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300), power * 0.5});
    }
    std::mt19937_64 generator(314);
    for (int i = 0; i < 20000; ++i) {
        // The range 100000000000 to 999999999999 gives n exactly twelve digits. Even n * 100 + 50
        // stays below 2^53, so the ties are exact doubles.
        double n = static_cast<double>(100000000000ULL + generator() % 900000000000ULL);
        double tie = n + 0.5;
        // For n = 100000000000, n * 10 + 5 is 1000000000005, a tie that goes to the even digit and
        // gives 0.100000000000E+13. The values ending in 4 and 6 lie on either side of the tie and
        // must round down and up. ldexp changes the binary exponent alone, so no digit is lost
        // here.
        values.insert(values.end(), {tie, n * 10 + 5, n * 100 + 50, n * 10 + 4, n * 10 + 6,
                                     std::ldexp(tie, -static_cast<int>(generator() % 40)),
                                     std::ldexp(n * 10 + 5, static_cast<int>(generator() % 20))});
    }
    for (double value : values) {
        ASSERT_EQ(exponent_field(value), exponent_field_reference(value)) << std::hexfloat << value;
        ASSERT_EQ(exponent_field(-value), exponent_field_reference(-value)) << std::hexfloat << -value;
    }
}

// The minus sign takes up a place: -999999999 just fills ten characters, while -1000000000 needs
// eleven and becomes ten asterisks. The smallest 32-bit value has no positive counterpart in 32
// bits, so it is tried both where it fits and where it does not.
TEST(Integer_Field, WidthsAndOverflow) {
    struct Case {
        std::int32_t value;
        int width;
        const char* field;
    };
    const Case cases[] = {
        {0, 10, "         0"},
        {7, 10, "         7"},
        {-7, 10, "        -7"},
        {2147483647, 10, "2147483647"},
        {-999999999, 10, "-999999999"},
        {-1000000000, 10, "**********"},
        {std::numeric_limits<std::int32_t>::min(), 10, "**********"},
        {std::numeric_limits<std::int32_t>::min(), 11, "-2147483648"},
        {12345, 5, "12345"},
        {123456, 5, "*****"},
        {-1234, 5, "-1234"},
        {-12345, 5, "*****"},
    };
    for (const auto& c : cases) {
        std::string out;
        record::append_integer_field(out, c.value, c.width);
        EXPECT_EQ(out, c.field) << c.value << " in " << c.width;
    }
}

TEST(Integer_Field, AgreesWithPrintfForEveryDigitCountAndWidth) {
    // The C library's right-justified integer, asterisks where it is longer
    // than the field.
    std::vector<std::int32_t> values = {0, std::numeric_limits<std::int32_t>::max(),
                                        std::numeric_limits<std::int32_t>::min()};
    std::mt19937_64 generator(2718);
    std::int64_t power = 1;
    for (int digits = 1; digits <= 10; ++digits, power *= 10) {
        // 64 bits are needed: in the last round power * 10 - 1 is 9999999999, which is cut to
        // 2147483647.
        const std::int64_t low = power,
                           high = std::min<std::int64_t>(power * 10 - 1, std::numeric_limits<std::int32_t>::max());
        for (std::int64_t v :
             {low, high, low + static_cast<std::int64_t>(generator() % static_cast<std::uint64_t>(high - low + 1))}) {
            values.push_back(static_cast<std::int32_t>(v));
            // Cannot overflow, since v is at most 2147483647; the smallest value is in the list
            // from the start.
            values.push_back(static_cast<std::int32_t>(-v));
        }
    }
    for (int i = 0; i < 20000; ++i)
        values.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(generator())));
    for (int width = 1; width <= 12; ++width) {
        for (std::int32_t value : values) {
            char text[40];
            // The width given to printf is a minimum, so a number that is too long comes out whole
            // and its length shows it. For -1234 in width 3 the text has five characters, and
            // three asterisks are expected.
            std::snprintf(text, sizeof text, "%*d", width, static_cast<int>(value));
            std::string expected = std::strlen(text) > static_cast<std::size_t>(width)
                                       ? std::string(static_cast<std::size_t>(width), '*')
                                       : text;
            // Text already in the string must survive the append.
            std::string out = "<";
            record::append_integer_field(out, value, width);
            ASSERT_EQ(out, "<" + expected) << value << " in " << width;
        }
    }
}

TEST(Logical_Field, BlanksThenLetter) {
    std::string out;
    record::append_logical_field(out, true, 5);
    record::append_logical_field(out, false, 1);
    EXPECT_EQ(out, "    TF");
}

// A line that has items starts with a blank. An integer takes a blank and then an 11-character
// field, and a string after a number gets a blank too, but strings next to each other are joined
// directly. So 5 and 6 give 24 characters, and the DOF line has 1 + 20 + 12 = 33.
TEST(List_Directed_Line, ItemsAndSeparators) {
    using record::list_directed;
    using namespace std::string_view_literals;
    EXPECT_EQ(list_directed({"    Number of nodes: "sv, 121}), "     Number of nodes:          121");
    EXPECT_EQ(list_directed({"    Dimension: "sv, 2}), "     Dimension:            2");
    EXPECT_EQ(list_directed({"    Number of DOFs: "sv, 242}).size(), 33u);
    EXPECT_EQ(list_directed({"    "sv}), "     ");
    EXPECT_EQ(list_directed({" "sv}), "  ");
    EXPECT_EQ(list_directed({"a"sv, "b"sv, "c"sv}), " abc");
    EXPECT_EQ(list_directed({"n"sv, -42, "x"sv}), " n         -42 x");
    EXPECT_EQ(list_directed({5, 6}), "           5           6");
    EXPECT_EQ(list_directed({}), "");
    // 64-bit counts: the 11-character field while they fit in 32 bits, their
    // digits in full beyond (three coordinates of 2,147,483,647 nodes).
    EXPECT_EQ(list_directed({"    Number of DOFs: "sv, std::int64_t{1056}}), "     Number of DOFs:         1056");
    EXPECT_EQ(list_directed({"    Number of DOFs: "sv, std::int64_t{6442450941}}), "     Number of DOFs:   6442450941");
    EXPECT_EQ(list_directed({"n"sv, std::int64_t{-99999999999}}), " n -99999999999");
}

// The target keeps its length: a short line is filled up with blanks, which overwrite the old
// content, and a long one is cut at the end.
TEST(List_Directed_Line, IntoText) {
    using namespace std::string_view_literals;
    std::string text(20, 'x');
    record::list_directed_into(text, {"==="sv});
    EXPECT_EQ(text, " ===                ");
    std::string short_text(3, 'x');
    record::list_directed_into(short_text, {"abcdef"sv});
    EXPECT_EQ(short_text, " ab");
}

}  // namespace
