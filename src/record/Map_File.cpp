/*
 * Writes CSV rows through one record file, which stands on a replacement file if that opens and on
 * the path itself otherwise. The constructor writes the header, rows follow, and finish commits or
 * closes.
 */
#include "record/Map_File.hpp"

namespace a2m::record {

Map_File::Map_File(std::string_view path, Map_Kind kind) {
    if (replacement_.open(path)) file_.adopt(replacement_.file(), path);
    else file_.open(path, Record_File::Start::replace);
    if (kind == Map_Kind::nodes) row({"position", "instance", "part", "label"});
    else row({"position", "instance", "label", "type", "parent"});
}

void Map_File::row(std::initializer_list<std::string_view> fields) {
    line_.clear();
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) line_ += ',';
        first = false;
        if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
            line_ += field;
            continue;
        }
        line_ += '"';
        for (char c : field) {
            // A quote inside a quoted field is doubled: a"b becomes "a""b".
            if (c == '"') line_ += '"';
            line_ += c;
        }
        line_ += '"';
    }
    file_.write_record(line_);
}

void Map_File::finish() {
    if (!replacement_.is_open()) {
        file_.close();
        return;
    }
    // file_ only adopted this file, so it lets go before replacement_ commits it.
    file_.release();
    replacement_.commit(file_.written());
}

}  // namespace a2m::record
