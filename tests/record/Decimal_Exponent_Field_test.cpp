#include "record/Decimal_Exponent_Field.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "record/Record_Fields.hpp"

using namespace a2m;

namespace {

// The reference: the C library's reading of the text, and its exact
// decimal conversion of that double, d.ddddddddddd E+x, rearranged into the
// field's 0.dddddddddddd with an exponent one higher. Returns false when the
// exponent part takes three digits (the field then has no E).
bool reference_field(const char* text, char* field) {
    const double value = std::strtod(text, nullptr);
    char scientific[48];
    std::snprintf(scientific, sizeof scientific, "%.11E", std::fabs(value));
    const int exponent = value == 0 ? 0 : std::atoi(std::strchr(scientific, 'E') + 1) + 1;
    field[0] = ' ';
    field[1] = std::signbit(value) ? '-' : ' ';
    field[2] = '0';
    field[3] = '.';
    field[4] = scientific[0];
    std::memcpy(field + 5, scientific + 2, 11);
    const int magnitude = std::abs(exponent);
    if (magnitude >= 100) {
        std::snprintf(field + 16, 5, "%c%03d", exponent < 0 ? '-' : '+', magnitude % 1000);
        return false;
    }
    std::snprintf(field + 16, 5, "E%c%02d", exponent < 0 ? '-' : '+', magnitude % 100);
    return true;
}

std::string reference_field(const std::string& text) {
    char field[record::exponent_field_width + 1];
    reference_field(text.c_str(), field);
    return std::string(field, record::exponent_field_width);
}

// Writes the field from the decimal's digits into `out` (`room` bytes):
// false when declined. Touches nothing after the field. The text is scanned
// up to `scanned` bytes (what follows the decimal's `size` bytes is no part
// of it).
bool write_field(const char* text, int size, int scanned, char* out, std::size_t room) {
    record::Plain_Decimal decimal;
    if (record::scan_plain_decimal(text, text + scanned, decimal) != text + size) {
        ADD_FAILURE() << "not scanned: " << text;
        return false;
    }
    std::memset(out, '#', room);
    const char* field_end = record::write_decimal_exponent_field(out, decimal);
    if (field_end == nullptr) return false;
    if (field_end != out + record::exponent_field_width) ADD_FAILURE() << "field not 20 characters: " << text;
    for (std::size_t k = record::exponent_field_width; k < room; ++k)
        if (out[k] != '#') ADD_FAILURE() << "written past the field: " << text;
    return true;
}

std::string decimal_field(const std::string& text) {
    char out[record::exponent_field_width + 8];
    const int size = static_cast<int>(text.size());
    if (!write_field(text.c_str(), size, size, out, sizeof out)) return "declined";
    return std::string(out, record::exponent_field_width);
}

TEST(Decimal_Exponent_Field, DecimalsOfTwelveDigitsOrFewer) {
    const char* texts[] = {
        "-16.5",
        "1",
        "7.",
        ".5",
        "-.5",
        "000123.4500",
        "-0.000012345",
        "2.4032592773e-11",
        "-7.74999988E+00",
        "-1.47500000E+01",
        "100",
        "1e0",
        "10e-1",
        "0.1",
        "-14.249999411",
        // Twelve significant digits, and more digits that are only zeros.
        "123456789012",
        "0.123456789012",
        "-999999999999",
        "999999999999e-12",
        "1.00000000000000",
        "12345678901200000",
        "0.123456789012000000",
        "000000000000000001",
        // Powers at the ends of the two-digit exponent.
        "1e-100",
        "-1e-100",
        "0.1e-99",
        "123456789012e-111",
        "0.99999999999e-99",
        "9.99999999999e98",
        "999999999999e87",
        "-1E+98",
        "5e-50",
        "3e+50",
        // Exponents of every form.
        "1E5",
        "1e+05",
        "1e-005",
        "2e0004",
        "25e-3",
    };
    for (const char* text : texts) EXPECT_EQ(decimal_field(text), reference_field(text)) << text;
}

TEST(Decimal_Exponent_Field, ZerosKeepTheirSign) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"0", "  0.000000000000E+00"},       {".0", "  0.000000000000E+00"},      {"0.", "  0.000000000000E+00"},
        {"000.000", "  0.000000000000E+00"}, {"0e+00", "  0.000000000000E+00"},   {"0e-9999", "  0.000000000000E+00"},
        {"-0", " -0.000000000000E+00"},      {"-0.", " -0.000000000000E+00"},     {"-0e+00", " -0.000000000000E+00"},
        {"-.0", " -0.000000000000E+00"},     {"-0e9999", " -0.000000000000E+00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decimal_field(c.text), c.field) << c.text;
        EXPECT_EQ(reference_field(c.text), c.field) << c.text;
    }
}

TEST(Decimal_Exponent_Field, DeclinesWhatTheDigitsCannotShow) {
    const char* declined[] = {
        // Thirteen significant digits and more: the double's rounding decides.
        "1234567890123",
        "0.1234567890125",
        "-9999999999995",
        "1.000000000001",
        "1234567890123456789",
        // The exponent part would take three digits.
        "1e99",
        "0.1e100",
        "-1e-101",
        "0.9e-100",
        "123456789012e-112",
        "1e308",
        "1e-320",
        "1e9999",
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
    constexpr int rounds = 2'000'000;
    for (int round = 0; round < rounds; ++round) {
        const int significant = 1 + below(15);
        const int leading_zeros = below(4) == 0 ? below(5) : 0;
        const int trailing_zeros = below(3) == 0 ? below(6) : 0;
        if (leading_zeros + significant + trailing_zeros > 19) continue;
        char digits[20];
        const int length = leading_zeros + significant + trailing_zeros;
        for (int k = 0; k < length; ++k) {
            const int at = k - leading_zeros;
            const bool zero = at < 0 || at >= significant;
            const bool end_digit = at == 0 || at + 1 == significant;
            digits[k] = static_cast<char>(zero ? '0' : end_digit ? '1' + below(9) : '0' + below(10));
        }
        char text[48];
        int size = 0;
        if (below(2) == 0) text[size++] = '-';
        const int point = below(4) == 0 ? -1 : below(length + 1);
        for (int k = 0; k < length; ++k) {
            if (k == point) text[size++] = '.';
            text[size++] = digits[k];
        }
        if (point == length) text[size++] = '.';
        if (below(3) != 0) {
            const int exponent = below(261) - 130;
            const char* sign = exponent < 0 ? "-" : below(2) == 0 ? "+" : "";
            size += std::snprintf(text + size, 16, "%c%s%d", below(2) == 0 ? 'e' : 'E', sign, std::abs(exponent));
        }
        // Every other text is followed by more of a line, as in a deck.
        std::memcpy(text + size, ", 7, 8\n", 8);
        const int scanned = round % 2 == 0 ? size : size + 7;
        char expected[record::exponent_field_width + 1];
        const bool two_digit_exponent = reference_field(text, expected);
        char out[record::exponent_field_width + 8];
        const bool wrote = write_field(text, size, scanned, out, sizeof out);
        const std::string shown(text, static_cast<std::size_t>(size));
        if (significant <= 12 && two_digit_exponent && !wrote) FAIL() << "declined: " << shown;
        if (wrote && std::memcmp(out, expected, record::exponent_field_width) != 0)
            FAIL() << shown << ": " << std::string(out, record::exponent_field_width) << " instead of "
                   << std::string(expected, record::exponent_field_width);
        written += wrote;
    }
    EXPECT_GT(written, rounds / 4);
}

}  // namespace
