#include "record/Integer_Digits.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "record/Integer_Field_Table.hpp"
#include "record/Plain_Integer_Line.hpp"

using namespace a2m;

namespace {

// The text in a heap block of exactly its size, so that a read past its
// end is a fault the sanitizer build reports.
struct Exact_Text {
    explicit Exact_Text(const std::string& text) : size(text.size()), bytes(new char[text.size()]) {
        std::memcpy(bytes.get(), text.data(), text.size());
    }
    const char* begin() const { return bytes.get(); }
    const char* end() const { return bytes.get() + size; }
    std::size_t size;
    std::unique_ptr<char[]> bytes;
};

std::string field_of(long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%10lld", value);
    return text;
}

struct Integer_Case {
    std::string text;
    bool read;
    long long value;  // when read
    int used;         // characters of the text that the integer takes, with its sign
};

TEST(Integer_Digits, ScansAnIntegerWithItsDigits) {
    const Integer_Case cases[] = {
        {"7", true, 7, 1},
        {"0", true, 0, 1},
        {"-0", true, 0, 2},
        {"007", true, 7, 3},
        {"-12,", true, -12, 3},
        {"1234567 ", true, 1234567, 7},
        {"12345678", true, 12345678, 8},
        {"12345678,", true, 12345678, 8},
        {"123456789, 5", true, 123456789, 9},
        {"1234567890", true, 1234567890, 10},
        {"2147483647, 1, 2, 3", true, 2147483647, 10},
        {"-2147483648", true, -2147483648LL, 11},
        {"0000000001", true, 1, 10},
        {"2147483648", false, 0, 0},
        {"-2147483649", false, 0, 0},
        {"9999999999, 1, 2, 3", false, 0, 0},
        {"12345678901", false, 0, 0},
        {"00000000001, 1, 2, 3", false, 0, 0},
        {"-", false, 0, 0},
        {"-, 1, 2, 3, 4, 5", false, 0, 0},
        {"+5", false, 0, 0},
        {"--5", false, 0, 0},
        {"a1", false, 0, 0},
        {"", false, 0, 0},
        {"1.5", true, 1, 1},  // the point ends the digits; the line's reading rejects it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Exact_Text text(c.text);
        record::Integer_Digits integer{};
        const char* after = record::scan_integer_digits(text.begin(), text.end(), integer);
        ASSERT_EQ(after != nullptr, c.read);
        if (!c.read) continue;
        EXPECT_EQ(after - text.begin(), c.used);
        EXPECT_EQ(integer.value, c.value);
        const std::size_t sign = c.text[0] == '-' ? 1 : 0;
        EXPECT_EQ(integer.digits, text.begin() + sign);
        EXPECT_EQ(integer.length, c.used - static_cast<int>(sign));
        EXPECT_EQ(integer.negative, sign == 1);
        EXPECT_EQ(record::value_of_digits(integer), c.value);
    }
    // Without the value: the same integers, the same digits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + ", digits only");
        const Exact_Text text(c.text);
        record::Integer_Digits integer{};
        const char* after = record::scan_integer_digits<false>(text.begin(), text.end(), integer);
        ASSERT_EQ(after != nullptr, c.read);
        if (!c.read) continue;
        EXPECT_EQ(after - text.begin(), c.used);
        EXPECT_EQ(record::value_of_digits(integer), c.value);
    }
}

TEST(Integer_Digits, FieldsFromDigits) {
    const char* numbers[] = {"1",      "42",      "999",      "1000",      "65432",
                             "123456", "7654321", "12345678", "100000000", "2147483647"};
    for (const char* number : numbers) {
        SCOPED_TRACE(number);
        const int length = static_cast<int>(std::strlen(number));
        const std::string expected = field_of(std::stoll(number));
        // The digits with 15 more bytes to read (the wide copy reads 16).
        const std::string source = std::string(number) + std::string(15, '#');
        // A field followed by 15 bytes the wide copy may spoil, and one that
        // must stay.
        std::vector<char> out(10 + 16, '@');
        EXPECT_EQ(record::write_digits_field_wide<10>(out.data(), source.data(), length), out.data() + 10);
        EXPECT_EQ(std::string(out.data(), 10), expected);
        EXPECT_EQ(out[25], '@');
        // The plain copy touches nothing outside the field, and reads only
        // the digits.
        const Exact_Text digits(number);
        std::vector<char> plain(12, '@');
        EXPECT_EQ(record::write_digits_field<10>(plain.data() + 1, digits.begin(), length), plain.data() + 11);
        EXPECT_EQ(std::string(plain.data(), 12), "@" + expected + "@");
    }
}

TEST(Integer_Digits, TableOfFields) {
    const record::Integer_Field_Table<10> table(300);
    const std::int32_t values[] = {0, 1, 9, 10, 299, 300, 301, 123456, -1, -123456789, 2147483647};
    for (std::int32_t value : values) {
        SCOPED_TRACE(value);
        char out[12];
        std::memset(out, '@', sizeof out);
        EXPECT_EQ(table.write(out + 1, value), out + 11);
        EXPECT_EQ(std::string(out, 12), "@" + field_of(value) + "@");
    }
    // No table at all: every value is written out.
    const record::Integer_Field_Table<10> none(-1);
    char out[10];
    none.write(out, 0);
    EXPECT_EQ(std::string(out, 10), field_of(0));
}

struct Line_Case {
    std::string line;
    int max;
    bool read;
    std::vector<long long> values;  // when read
    std::string rest;               // from the line end on
};

TEST(Integer_Digits, LinesOfPlainIntegers) {
    const Line_Case cases[] = {
        {"1, 2, 3", 9, true, {1, 2, 3}, ""},
        {"  1,2 ,\t3  \r\n4", 9, true, {1, 2, 3}, "\r\n4"},
        {"\t-5, 0007\n", 9, true, {-5, 7}, "\n"},
        {"1,2, 3,\t4, \t5,  6 ,7, -8,-9", 9, true, {1, 2, 3, 4, 5, 6, 7, -8, -9}, ""},
        {"1, 2, 3, 4, 5, 6, 7, 8, 9", 9, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}, ""},
        {"2147483647,-2147483648", 9, true, {2147483647, -2147483648LL}, ""},
        {"1, 2, 3, 4, 5, 6, 7, 8, 9, 10", 9, false, {}, ""},  // more values than places
        {"1, 2, 3", 2, false, {}, ""},
        {"1 2 3", 9, false, {}, ""},
        {"1,, 3", 9, false, {}, ""},
        {"1, 2,", 9, false, {}, ""},
        {"1, 2, \n", 9, false, {}, ""},
        {",1", 9, false, {}, ""},
        {"1, \r", 9, false, {}, ""},
        {"1,\n2", 9, false, {}, ""},
        {"1, *2", 9, false, {}, ""},
        {"1, \xC2\xB2", 9, false, {}, ""},
        {"1,\xC2\xB2", 9, false, {}, ""},
        {"1, 2.0", 9, false, {}, ""},
        {"1, 2/", 9, false, {}, ""},
        {"1, 2*3", 9, false, {}, ""},
        {"1, 2147483648", 9, false, {}, ""},
        {"1, 12345678901", 9, false, {}, ""},
        {"", 9, false, {}, ""},
        {"   ", 9, false, {}, ""},
        {"\n", 9, false, {}, ""},
        {"** 1, 2", 9, false, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Exact_Text text(c.line);
        record::Integer_Digits places[9]{};
        int count = -1;
        const char* end = record::scan_plain_integer_line(text.begin(), text.end(), places, c.max, count);
        ASSERT_EQ(end != nullptr, c.read);
        if (!c.read) continue;
        EXPECT_EQ(std::string(end, text.end()), c.rest);
        ASSERT_EQ(count, static_cast<int>(c.values.size()));
        for (int k = 0; k < count; ++k) EXPECT_EQ(places[k].value, c.values[static_cast<std::size_t>(k)]) << k;
    }
}

}  // namespace
