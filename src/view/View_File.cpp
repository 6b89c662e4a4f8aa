/*
 * Writes a view through one record file, placed on a replacement file or, when none opens,
 * directly on the path.
 */
#include "view/View_File.hpp"

namespace a2m {

View_File::View_File(std::string_view path) {
    if (replacement_.open(path)) file_.adopt(replacement_.file(), path);
    else file_.open(path, record::Record_File::Start::cut_after_first_write);
}

void View_File::finish() {
    if (!replacement_.is_open()) {
        file_.close();
        return;
    }
    file_.release();
    replacement_.commit(file_.written());
}

}  // namespace a2m
