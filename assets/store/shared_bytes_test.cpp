#include "assets/store/shared_bytes.h"

#include <gtest/gtest.h>

#include <thread>

#include "testsupport/temp_dir.h"

namespace zarnik::assets::store {
namespace {

void wait_for_read_ahead() {
    while (SharedBytes::read_ahead_threads_running() != 0) std::this_thread::yield();
}

TEST(SharedBytes, MapsFilesAndReportsSystemErrors) {
    testsupport::TempDir dir;
    auto missing = SharedBytes::map_file(dir / "missing.bin");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), std::make_error_code(std::errc::no_such_file_or_directory));

    auto empty = SharedBytes::map_file(dir.write("empty.bin", ""));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_TRUE(empty->as_slice().empty());

    auto mapped = SharedBytes::map_file(dir.write("data.bin", "hello world"));
    ASSERT_TRUE(mapped);
    EXPECT_TRUE(mapped->is_mapped());
    EXPECT_EQ(std::string(mapped->as_slice().begin(), mapped->as_slice().end()), "hello world");

    EXPECT_FALSE(SharedBytes::map_file(dir.path()));
}

TEST(SharedBytes, WindowsStayInsideAndShareTheBacking) {
    auto bytes = SharedBytes::copy_of(std::vector<std::uint8_t>{1, 2, 3, 4, 5});
    EXPECT_FALSE(bytes.is_mapped());
    auto w = bytes.window(1, 3);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->as_slice()[0], 2);
    EXPECT_EQ(w->size(), 3u);
    EXPECT_TRUE(bytes.window(5, 0));
    EXPECT_FALSE(bytes.window(4, 2));
    EXPECT_FALSE(bytes.window(6, 0));
    EXPECT_FALSE(w->window(1, 3));
    bytes = SharedBytes();
    EXPECT_EQ(w->as_slice()[2], 4);  // the window keeps the backing alive
}

TEST(SharedBytes, ReadAheadTouchesOneBytePerPage) {
    std::vector<std::uint8_t> data(10000, 0);
    data[0] = 0x01;
    data[4096] = 0x02;
    data[8192] = 0x04;
    data[1] = data[4095] = data[4097] = data[9999] = 0x80;  // never read
    EXPECT_EQ(SharedBytes::touch_pages(data), 0x07);
    EXPECT_EQ(SharedBytes::touch_pages({}), 0);
}

TEST(SharedBytes, ReadAheadOnlyForMappingsAndKeepsThemAlive) {
    wait_for_read_ahead();
    SharedBytes::copy_of(std::vector<std::uint8_t>(8192, 1)).read_ahead();
    EXPECT_EQ(SharedBytes::read_ahead_threads_running(), 0);

    testsupport::TempDir dir;
    {
        auto mapped = SharedBytes::map_file(dir.write("big.bin", std::string(1 << 20, 'x')));
        ASSERT_TRUE(mapped);
        mapped->read_ahead();
        auto empty_window = mapped->window(10, 0);
        empty_window->read_ahead();
    }  // every handle dropped while the threads may still run
    wait_for_read_ahead();
}

}  // namespace
}  // namespace zarnik::assets::store
