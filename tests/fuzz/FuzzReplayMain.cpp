// Runs a fuzz target without libFuzzer: every file of the corpus folder given as argument, then
// a fixed series of pseudo-random inputs, so the target is exercised by the ordinary test run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Optional, as under libFuzzer: set-up that runs once before the first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);
// Optional: how many pseudo-random inputs follow the corpus (targets that take long per input
// ask for fewer).
extern "C" __attribute__((weak)) const unsigned OrvioFuzzReplayRandomInputs;

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::size_t runs = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(argv[i], ec)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++runs;
        }
    }
    const unsigned randomInputs = &OrvioFuzzReplayRandomInputs ? OrvioFuzzReplayRandomInputs : 20000;
    std::mt19937 random(20261213);
    for (unsigned i = 0; i < randomInputs; ++i) {
        std::vector<uint8_t> bytes(random() % 512);
        for (auto &b : bytes)
            b = static_cast<uint8_t>(random());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        ++runs;
    }
    std::printf("%zu inputs ran\n", runs);
    return 0;
}
