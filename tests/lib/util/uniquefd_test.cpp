#include "uniquefd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool is_open(int fd)
{
	return (::fcntl(fd, F_GETFD) != -1) || (errno != EBADF);
}

TEST(UniqueFdTest, ClosesWhatItHoldsOnceAndHandsItOn)
{
	int ends[2];
	ASSERT_EQ(0, ::pipe(ends));
	{
		util::unique_fd read_end(ends[0]);
		util::unique_fd write_end(ends[1]);
		EXPECT_TRUE(read_end);
		EXPECT_EQ(ends[0], read_end.get());

		// a move leaves the source empty; the descriptor stays open
		util::unique_fd moved(std::move(read_end));
		EXPECT_FALSE(read_end);
		EXPECT_EQ(-1, read_end.get());
		EXPECT_TRUE(is_open(ends[0]));

		// taking another descriptor closes the one held
		moved = std::move(write_end);
		EXPECT_FALSE(is_open(ends[0]));
		EXPECT_EQ(ends[1], moved.get());

		// released, it is the caller's
		int const released = moved.release();
		EXPECT_FALSE(moved);
		EXPECT_TRUE(is_open(released));
		moved.reset(released);
	}
	EXPECT_FALSE(is_open(ends[1]));

	// a failed open holds nothing
	util::unique_fd failed(::open("/nonexistent/unique_fd", O_RDONLY));
	EXPECT_FALSE(failed);
	EXPECT_EQ(-1, failed.get());
}

} // anonymous namespace
