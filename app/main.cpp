#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/launch.h"
#include "util/fatal.h"
#include "util/platform/crash_report.h"
#include "util/platform/logging.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        std::string out, err;
        int status = zarnik::app::run_main(args, out, err);
        std::fputs(out.c_str(), stdout);
        std::fputs(err.c_str(), stderr);
        return status;
    } catch (const zarnik::util::FatalError& e) {
        // A broken invariant: the crash report (live log block, except.txt) when installed.
        zarnik::util::platform::logging::report_panic(zarnik::util::platform::logging::panic_info(e));
        return 101;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
        return 1;
    }
}
