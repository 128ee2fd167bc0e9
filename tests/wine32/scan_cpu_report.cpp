// Prints the processor extensions the scan chooses its search by, as its
// dispatch sees them (__builtin_cpu_supports), on one line: "sse2 avx2", or
// "none". tools/test-wine32 runs it on each emulated processor model before
// holding the scan against its reference there, so each run is known to take
// the search it is meant to.
#include <cstdio>

int main() {
    __builtin_cpu_init();
    const struct {
        const char* name;
        bool present;
    } extensions[] = {
        {"sse2", __builtin_cpu_supports("sse2") != 0},
        {"avx2", __builtin_cpu_supports("avx2") != 0},
        {"avx512f", __builtin_cpu_supports("avx512f") != 0},
        {"avx512bw", __builtin_cpu_supports("avx512bw") != 0},
    };
    const char* separator = "";
    for (const auto& extension : extensions) {
        if (!extension.present) continue;
        std::printf("%s%s", separator, extension.name);
        separator = " ";
    }
    std::printf("%s\n", *separator ? "" : "none");
    return 0;
}
