// Run-time error reports: one complete report a run, also when another
// thread fails while the report is being written.
#include "base/Runtime_Error.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Child_Process.hpp"

namespace {

std::atomic<bool> report_under_way{false};

// Stands for the output layer's flush: slow enough that the second failure
// surely comes while the first report is being written.
bool slow_flush(std::string&) {
    report_under_way = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return true;
}

TEST(Runtime_Error_Report, AnotherThreadFailingMeanwhileLeavesTheReportWhole) {
    auto result = test_support::run_in_child([] {
        a2m::set_report_flush(slow_flush);
        std::thread second([] {
            while (!report_under_way) std::this_thread::yield();
            a2m::Runtime_Error("the second failure", "failing on another thread");
        });
        second.detach();
        a2m::Runtime_Error("the first failure", "failing first");
    });
    EXPECT_EQ(result.status, 2);
    const std::string tail = " (failing first)\r\nRun-time error: the first failure\r\nError termination.\r\n";
    EXPECT_TRUE(result.err.starts_with("At Runtime_Error_test.cpp:")) << result.err;
    EXPECT_TRUE(result.err.ends_with(tail)) << result.err;
    EXPECT_EQ(result.err.find("second"), std::string::npos) << result.err;
}

}  // namespace
