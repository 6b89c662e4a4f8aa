#include "record/Decimal_Exponent_Field.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "Transcript.hpp"
#include "record/Record_Fields.hpp"

using namespace a2m;

namespace {

// The reference: the C library's reading of the text and its exact decimal
// conversion of that double, rearranged into the field's shape.
std::string reference_field(const std::string& text) {
    return test_support::exponent_field_reference(std::strtod(text.c_str(), nullptr));
}

// The field written from the decimal's digits, or "declined".
std::string decimal_field(const std::string& text) {
    record::Plain_Decimal decimal;
    const char* end = text.data() + text.size();
    if (record::scan_plain_decimal(text.data(), end, decimal) != end) return "not scanned";
    char out[record::exponent_field_width + 8];
    std::memset(out, '#', sizeof out);
    char* field_end = record::write_decimal_exponent_field(out, decimal);
    if (field_end == nullptr) return "declined";
    EXPECT_EQ(field_end, out + record::exponent_field_width) << text;
    EXPECT_EQ(std::string(out + record::exponent_field_width, 8), "########") << text;
    return std::string(out, record::exponent_field_width);
}

TEST(Decimal_Exponent_Field, DecimalsOfTwelveDigitsOrFewer) {
    const char* texts[] = {
        "-16.5", "1", "7.", ".5", "-.5", "000123.4500", "-0.000012345", "2.4032592773e-11", "-7.74999988E+00",
        "-1.47500000E+01", "100", "1e0", "10e-1", "0.1", "-14.249999411",
        // Twelve significant digits, and more digits that are only zeros.
        "123456789012", "0.123456789012", "-999999999999", "999999999999e-12", "1.00000000000000",
        "12345678901200000", "0.123456789012000000", "000000000000000001",
        // Powers at the ends of the two-digit exponent.
        "1e-100", "-1e-100", "0.1e-99", "123456789012e-111", "0.99999999999e-99", "9.99999999999e98",
        "999999999999e87", "-1E+98", "5e-50", "3e+50",
        // Exponents of every form.
        "1E5", "1e+05", "1e-005", "2e0004", "25e-3",
    };
    for (const char* text : texts) EXPECT_EQ(decimal_field(text), reference_field(text)) << text;
}

TEST(Decimal_Exponent_Field, ZerosKeepTheirSign) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"0", "  0.000000000000E+00"},      {".0", "  0.000000000000E+00"},     {"0.", "  0.000000000000E+00"},
        {"000.000", "  0.000000000000E+00"}, {"0e+00", "  0.000000000000E+00"},  {"0e-9999", "  0.000000000000E+00"},
        {"-0", " -0.000000000000E+00"},     {"-0.", " -0.000000000000E+00"},    {"-0e+00", " -0.000000000000E+00"},
        {"-.0", " -0.000000000000E+00"},    {"-0e9999", " -0.000000000000E+00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decimal_field(c.text), c.field) << c.text;
        EXPECT_EQ(reference_field(c.text), c.field) << c.text;
    }
}

TEST(Decimal_Exponent_Field, DeclinesWhatTheDigitsCannotShow) {
    const char* declined[] = {
        // Thirteen significant digits and more: the double's rounding decides.
        "1234567890123", "0.1234567890125", "-9999999999995", "1.000000000001", "1234567890123456789",
        // The exponent part would take three digits.
        "1e99", "0.1e100", "-1e-101", "0.9e-100", "123456789012e-112", "1e308", "1e-320", "1e9999",
    };
    for (const char* text : declined) EXPECT_EQ(decimal_field(text), "declined") << text;
}

// Random decimals of every shape: a run of significant digits with zeros
// before and after, the point anywhere or nowhere, an exponent or none. The
// field must be the reference's whenever it is written, and it must be
// written whenever the decimal has 12 significant digits or fewer and the
// reference's exponent has two digits.
TEST(Decimal_Exponent_Field, AgreesWithTheReferenceOnRandomDecimals) {
    std::mt19937_64 generator(20261224);
    auto below = [&](int n) { return static_cast<int>(generator() % static_cast<std::uint64_t>(n)); };
    long long written = 0;
    constexpr int rounds = 3'000'000;
    for (int round = 0; round < rounds; ++round) {
        const int significant = 1 + below(15);
        const int leading_zeros = below(4) == 0 ? below(5) : 0;
        const int trailing_zeros = below(3) == 0 ? below(6) : 0;
        if (leading_zeros + significant + trailing_zeros > 19) continue;
        std::string digits(static_cast<std::size_t>(leading_zeros), '0');
        for (int k = 0; k < significant; ++k) {
            const bool end_digit = k == 0 || k + 1 == significant;
            digits += static_cast<char>(end_digit ? '1' + below(9) : '0' + below(10));
        }
        digits.append(static_cast<std::size_t>(trailing_zeros), '0');
        std::string text = below(2) == 0 ? "-" : "";
        const int point = below(4) == 0 ? -1 : below(static_cast<int>(digits.size()) + 1);
        if (point < 0) text += digits;
        else text += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
        if (below(3) != 0) {
            const int exponent = below(261) - 130;
            text += below(2) == 0 ? "e" : "E";
            text += exponent < 0 ? "-" : below(2) == 0 ? "+" : "";
            text += std::to_string(std::abs(exponent));
        }
        const std::string expected = reference_field(text);
        const std::string field = decimal_field(text);
        // The reference's exponent part: "E+dd" for two digits.
        const bool two_digit_exponent = expected[16] == 'E';
        if (significant <= 12 && two_digit_exponent) {
            ASSERT_EQ(field, expected) << text;
            ++written;
        } else if (field != "declined") {
            ASSERT_EQ(field, expected) << text;
        }
    }
    EXPECT_GT(written, rounds / 4);
}

}  // namespace
