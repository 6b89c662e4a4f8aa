// A table of numbers cleared to zero, allocated once at its final size. A
// table that cannot be allocated ends the run with a report of its size.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "base/Runtime_Error.hpp"

namespace a2m {

template <typename Value>
class Mesh_Table {
public:
    Mesh_Table() = default;
    Mesh_Table(std::size_t count, std::string_view what, Source_Place where = Source_Place::current()) {
        std::size_t bytes = count * sizeof(Value);
        // Zero bits are 0 and 0.0, so a cleared allocation is a cleared table.
        values_.reset(static_cast<Value*>(std::calloc(count == 0 ? 1 : count, sizeof(Value))));
        if (!values_) Runtime_Error_Allocation(bytes, what, where);
        count_ = count;
    }
    Value* data() { return values_.get(); }
    const Value* data() const { return values_.get(); }
    Value& operator[](std::size_t i) { return values_.get()[i]; }
    const Value& operator[](std::size_t i) const { return values_.get()[i]; }
    std::size_t size() const { return count_; }
    void release() {
        values_.reset();
        count_ = 0;
    }

private:
    struct Free {
        void operator()(Value* p) const { std::free(p); }
    };
    std::unique_ptr<Value[], Free> values_;
    std::size_t count_ = 0;
};

}  // namespace a2m
