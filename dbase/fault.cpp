/*
 * Keeps one process-wide hook that can make a file-system step fail; with none set, steps run.
 */
#include "fault.h"

namespace dbase::fault {

namespace {
Hook& hook() {
    static Hook h;
    return h;
}
} // namespace

void setHook(Hook h) {
    hook() = std::move(h);
}

std::error_code injected(Step step, const std::filesystem::path& target) {
    const Hook& h = hook();
    return h ? h(step, target) : std::error_code();
}

} // namespace dbase::fault
