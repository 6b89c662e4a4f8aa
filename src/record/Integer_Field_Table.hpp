// Integer fields made once for the small numbers that records repeat, such
// as the material of every element record.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "record/Record_Fields.hpp"

namespace a2m::record {

// The fields of `width` characters (1 to 16) of the values 0 to `most`,
// written as write_integer_field writes them.
template <int width>
class Integer_Field_Table {
    static_assert(width >= 1 && width <= 16);

public:
    explicit Integer_Field_Table(std::int32_t most) : fields_(most < 0 ? 0 : static_cast<std::size_t>(most) + 1) {
        for (std::size_t k = 0; k < fields_.size(); ++k)
            write_integer_field(fields_[k].text, static_cast<std::int32_t>(k), width);
    }

    // Writes exactly `width` characters at `out`, the field of `value`, and
    // returns the position after them.
    char* write(char* out, std::int32_t value) const {
        if (static_cast<std::uint32_t>(value) < fields_.size()) {
            std::memcpy(out, fields_[static_cast<std::size_t>(value)].text, width);
            return out + width;
        }
        return write_integer_field(out, value, width);
    }

private:
    struct Field {
        char text[16];
    };
    std::vector<Field> fields_;
};

}  // namespace a2m::record
