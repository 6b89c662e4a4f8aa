#include "record/Record_Units.hpp"

#include <map>
#include <memory>

#include "base/Platform.hpp"
#include "record/Record_File.hpp"
#include "base/Runtime_Error.hpp"

namespace a2m::record {
namespace {

bool is_standard_unit(int unit) { return unit == unit_stderr || unit == unit_stdin || unit == unit_stdout; }

// Units 0 and 6 stay connected to the process's standard streams for the
// whole run; every other unit is a file of its own.
class Unit_Table {
public:
    Unit_Table() {
        standard_output_.attach(platform::Stream::output, "standard output");
        standard_error_.attach(platform::Stream::error, "standard error");
        // From here on a report writes out what the units hold before it.
        set_report_flush(&flush_all_units);
    }

    Record_File* find(int unit) {
        if (unit == unit_stdout) return &standard_output_;
        if (unit == unit_stderr) return &standard_error_;
        auto found = files_.find(unit);
        return found == files_.end() ? nullptr : found->second.get();
    }

    Record_File& for_writing(int unit) {
        if (Record_File* file = find(unit)) return *file;
        if (unit == unit_stdin) Runtime_Error("Cannot write on unit 5, it is standard input", "writing a record");
        open(unit, "fort." + std::to_string(unit), false);
        return *files_[unit];
    }

    void open(int unit, std::string_view path, bool at_end) {
        if (is_standard_unit(unit)) {
            // A file named for a standard unit still goes to its stream.
            if (Record_File* file = find(unit)) file->flush();
            return;
        }
        close(unit);
        auto file = std::make_unique<Record_File>();
        file->open(path, at_end ? Record_File::Start::append : Record_File::Start::cut_after_first_write);
        files_[unit] = std::move(file);
    }

    void close(int unit) {
        if (Record_File* file = find(unit)) {
            if (is_standard_unit(unit)) {
                file->flush();
                return;
            }
            file->close();
            files_.erase(unit);
        }
    }

    bool flush_all(std::string& reason) {
        bool ok = true;
        for (auto& entry : files_) ok = entry.second->try_flush(reason) && ok;
        ok = standard_error_.try_flush(reason) && ok;
        ok = standard_output_.try_flush(reason) && ok;
        return ok;
    }

private:
    Record_File standard_output_;
    Record_File standard_error_;
    std::map<int, std::unique_ptr<Record_File>> files_;
};

Unit_Table& units() {
    static Unit_Table table;
    return table;
}

// Standard input, handed out line by line. Each read stops at a line feed,
// so that what follows the line stays in the input for whoever reads next.
class Console_Reader {
public:
    // A line is complete only with its line feed: input that ends before one
    // is the end of input, as the user never pressed Enter.
    bool next_line(std::string& line) {
        line.clear();
        for (;;) {
            if (position_ == filled_ && !refill()) return false;
            char c = buffer_[position_++];
            if (c == '\n') break;
            line += c;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }

private:
    bool refill() {
        if (at_end_) return false;
        std::size_t got = 0;
        auto status = platform::read_stream_line(buffer_, sizeof buffer_, got);
        if (!status) Runtime_Error("Cannot read standard input: " + status.reason, "reading a line of standard input");
        position_ = 0;
        filled_ = got;
        if (got == 0) at_end_ = true;
        return got > 0;
    }

    char buffer_[4096];
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool at_end_ = false;
};

}  // namespace

void write_record(int unit, std::string_view bytes) {
    Record_File& file = units().for_writing(unit);
    file.write_record(bytes);
    // Console records go out at once, so the user sees each line as the run
    // reaches it; there are only a few of them per run.
    if (unit == unit_stdout || unit == unit_stderr) file.flush();
}

void write_list_line(int unit, std::initializer_list<List_Item> items) { write_record(unit, list_directed(items)); }

std::string read_console_line(std::string_view doing, Source_Place where) {
    std::string reason;
    if (!flush_all_units(reason)) Runtime_Error("Cannot write standard output: " + reason, "writing standard output");
    static Console_Reader reader;
    std::string line;
    if (!reader.next_line(line)) Runtime_Error("End of file", doing, 2, where);
    return line;
}

bool unit_is_connected(int unit) { return is_standard_unit(unit) || units().find(unit) != nullptr; }

std::string unit_file_name(int unit) {
    if (unit == unit_stdin) return "stdin";
    Record_File* file = units().find(unit);
    return file ? file->name() : std::string();
}

void open_unit(int unit, std::string_view path, bool at_end) { units().open(unit, path, at_end); }

void close_unit(int unit) { units().close(unit); }

bool flush_all_units(std::string& reason) { return units().flush_all(reason); }

}  // namespace a2m::record
