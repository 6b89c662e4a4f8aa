// A view's file written as the mesh files are: into a new file beside it
// that takes its place only when complete, so that a view whose writing
// fails leaves the earlier file as it was and no new file. Where the path
// cannot be replaced so (a device, a link), the path itself is written.
#pragma once

#include <string_view>

#include "record/Record_File.hpp"
#include "record/Replacement_File.hpp"

namespace a2m {

class View_File {
public:
    explicit View_File(std::string_view path);
    record::Record_File& records() { return file_; }
    // Writes what is buffered and puts the file in place; failure ends the
    // run with a report (status 2).
    void finish();

private:
    record::Replacement_File replacement_;
    record::Record_File file_;
};

}  // namespace a2m
