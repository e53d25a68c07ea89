// A client's outgoing queue: bounded by the bytes not yet written.

#include <gtest/gtest.h>

#include <vector>

#include "ide/client_queue.h"

namespace oradel::ide {
namespace {

OutgoingFrame text(std::size_t size, char fill = 'a') {
    return OutgoingFrame{0x1, std::make_shared<const std::string>(size, fill)};
}
OutgoingFrame pong(std::size_t size) { return OutgoingFrame{0xA, std::make_shared<const std::string>(size, 'p')}; }

// Empties the queue's pending frames into a new vector. This does not free their room, which takes
// a later call to sent().
std::vector<OutgoingFrame> take(ClientQueue& queue) {
    std::vector<OutgoingFrame> out;
    queue.take_all(out);
    return out;
}

// The bound is inclusive: 60 + 40 fills the 100 bytes exactly and is accepted, and one byte more
// overflows. The callback runs once, even when pushes go on after the close.
TEST(ClientQueue, PastItsBoundTheClientIsClosedWith1008) {
    ClientQueue queue(100);
    int overflows = 0;
    queue.set_on_overflow([&] { ++overflows; });
    EXPECT_TRUE(queue.push(text(60)));
    EXPECT_TRUE(queue.push(text(40)));
    EXPECT_FALSE(queue.push(text(1)));
    EXPECT_EQ(overflows, 1);
    EXPECT_TRUE(queue.closed());
    EXPECT_TRUE(queue.finishing());
    const auto frames = take(queue);
    ASSERT_EQ(frames.size(), 1u) << "what was pending is dropped for the close";
    EXPECT_EQ(frames[0].opcode, 0x8);
    // A close frame's payload starts with its status code in big-endian order: 0x03F0 is 1008.
    EXPECT_EQ(*frames[0].payload, std::string("\x03\xF0", 2));
    EXPECT_FALSE(queue.push(text(1))) << "nothing more after the close";
    EXPECT_EQ(overflows, 1);
}

TEST(ClientQueue, WrittenBytesMakeRoomAgain) {
    ClientQueue queue(100);
    ASSERT_TRUE(queue.push(text(70)));
    const auto batch = take(queue);
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(queue.queued_bytes(), 70u) << "taken but not yet written still counts";
    // 70 bytes are still unwritten, so 40 more would make 110. The refusal leaves the queue open,
    // which is why the later push of 100 can succeed.
    EXPECT_FALSE(queue.push_if_room(pong(40)));
    queue.sent(70);
    EXPECT_EQ(queue.queued_bytes(), 0u);
    EXPECT_TRUE(queue.push(text(100)));
    EXPECT_FALSE(queue.closed());
}

TEST(ClientQueue, PingAnswersWaitForRoomWithoutClosing) {
    ClientQueue queue(100);
    ASSERT_TRUE(queue.push(text(90)));
    EXPECT_TRUE(queue.push_if_room(pong(10)));
    EXPECT_FALSE(queue.push_if_room(pong(1)));
    EXPECT_FALSE(queue.closed()) << "a dropped pong does not end the client";
    EXPECT_EQ(take(queue).size(), 2u);
}

TEST(ClientQueue, ClientsThatReadNeverMeetTheDefaultBound) {
    ClientQueue queue;
    // 200 MiB pass through in total, but each frame is reported as sent before the next is pushed,
    // so at most 1 MiB is outstanding at a time.
    for (int k = 0; k < 200; ++k) {
        ASSERT_TRUE(queue.push(text(1 << 20)));
        const auto batch = take(queue);
        queue.sent(batch.front().payload->size());
    }
    EXPECT_FALSE(queue.closed());
}

}  // namespace
}  // namespace oradel::ide
