#include "cli/examine_entry.h"

Examination ExamineEntry(const Directory* directory, const std::string& name, const std::string& path,
                         const ExamineSettings& settings, BytesFrom from) {
    if (settings.policy == PathPolicy::kDialog && !DialogPathOf(path)) return NoDialogForm(settings.method);
    if (directory == nullptr) return Examine(path.c_str(), settings, from);
    return ExamineAt(DescriptorOf(*directory), name.c_str(), path.c_str(), settings, from);
}

// Written into the dialog's report, a name with a control character could
// forge its lines (CR LF and a count line) or reach a terminal as a command
// (ESC, or C1 in its UTF-8 form); the dialog could never be given one.
std::optional<std::string> DialogPathOf(const std::string& path) {
    for (std::size_t at = 0; at < path.size(); ++at) {
        const auto byte = static_cast<unsigned char>(path[at]);
        if (byte < 0x20 || byte == 0x7F) return std::nullopt;
        const bool c1 = byte == 0xC2 && at + 1 < path.size() && static_cast<unsigned char>(path[at + 1]) >= 0x80 &&
                        static_cast<unsigned char>(path[at + 1]) <= 0x9F;
        if (c1) return std::nullopt;
    }
    return path;
}
