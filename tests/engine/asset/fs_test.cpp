/*
 * Exercises openAsset and loadImageFile under both settings of the process-wide tree: with a null
 * tree a path is read from disk relative to the working directory, and with a tree set a path it
 * doesn't hold fails even though the disk has the file.
 */
#include "engine/asset/fs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>

#include "asset_test_util.h"
#include "platform/sys/files.h"

namespace tolvane {
namespace {

using assettest::AssetFSScope;
using assettest::Data;

TEST(OpenAsset, WithoutATreePathsAreRelativeToTheWorkingDirectory) {
  auto dir = std::filesystem::temp_directory_path() / ("tolvane-cwd-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "bg");
  std::filesystem::copy_file(Data("pic.png"), dir / "bg" / "pic.png");
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  AssetFSScope scope(nullptr);
  auto bytes = openAsset("bg/pic.png");
  auto img = loadImageFile("bg/pic.png");
  auto missing = openAsset("bg/none.png");
  // The working directory belongs to the whole process, so it is restored before the first ASSERT:
  // a failing one returns early and would leave later tests in the temporary directory.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(bytes->size(), std::filesystem::file_size(Data("pic.png")));
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->Width(), 3);
  EXPECT_FALSE(missing.ok());
}

TEST(OpenAsset, TreeIsTheOnlySourceWhenSet) {
  static const uint8_t hello[] = {'h', 'i'};
  const std::array<EmbeddedFile, 1> files = {EmbeddedFile{"a/b.txt", hello}};
  EmbeddedTree tree(files);
  AssetFSScope scope(&tree);
  auto got = openAsset("a/b.txt");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, (std::vector<uint8_t>{'h', 'i'}));
  EXPECT_FALSE(openAsset(Data("pic.png")).ok());
  EXPECT_FALSE(loadImageFile(Data("pic.png")).has_value());
}

}  // namespace
}  // namespace tolvane
