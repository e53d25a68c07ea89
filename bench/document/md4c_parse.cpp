// The reader's yardstick: md4c's parse of a markdown file with callbacks that
// only count blocks. Prints the median time of ROUNDS parses in ms and the count.
#include <md4c.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// md_parse hands its last argument back as userdata, so the count lands in main's blocks. A
// callback that returns anything but 0 would stop the parse.
int count_block(MD_BLOCKTYPE, void*, void* userdata) {
    ++*static_cast<long*>(userdata);
    return 0;
}
int ignore_block(MD_BLOCKTYPE, void*, void*) { return 0; }
int ignore_span(MD_SPANTYPE, void*, void*) { return 0; }
int ignore_text(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE ROUNDS\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // atoi gives 0 for text that is not a number; raising that and negatives to 1 keeps times from
    // being empty when the median is read.
    const int rounds = std::max(1, std::atoi(argv[2]));
    // The braces null every field, so the members not set below hold zero or a null pointer.
    MD_PARSER parser{};
    parser.flags = MD_DIALECT_GITHUB;
    parser.enter_block = count_block;
    parser.leave_block = ignore_block;
    parser.enter_span = ignore_span;
    parser.leave_span = ignore_span;
    parser.text = ignore_text;
    long blocks = 0;
    std::vector<double> times;
    for (int i = 0; i < rounds + 2; ++i) {
        // Reset each round, so the printed count is that of one parse and not a sum.
        blocks = 0;
        const auto start = std::chrono::steady_clock::now();
        if (md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, &blocks) != 0) return 1;
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (i >= 2) times.push_back(took.count());  // the first two warm the caches
    }
    std::sort(times.begin(), times.end());
    // For an even number of rounds this is the upper middle value: 4 rounds read index 2, the
    // third smallest.
    std::printf("%.3f %ld\n", times[times.size() / 2], blocks);
    return 0;
}
