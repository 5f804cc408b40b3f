// PNG screenshots: the file is a PNG of the given size, read back with libpng.
#include "platform/PngWriter.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

TEST(PngWriter, WritesReadablePixels) {
  TempDir tmp;
  const int w = 3, h = 2;
  // Four RGBA bytes per pixel: 3 × 2 × 4 = 24 bytes, values i × 7 from 0 to 161, all distinct.
  std::vector<uint8_t> px(w * h * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7);
  std::string error;
  ASSERT_TRUE(writePngFile(tmp.file("a.png"), px, w, h, error)) << error;

  png_image img;
  // libpng's simplified API requires a zeroed png_image with its version set before reading.
  memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, tmp.file("a.png").c_str()));
  EXPECT_EQ(img.width, 3u);
  EXPECT_EQ(img.height, 2u);
  // Asking for RGBA on read makes the buffer match the written layout, so the bytes compare one
  // for one.
  img.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> back(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, back.data(), 0, nullptr));
  EXPECT_EQ(back, px);
}

TEST(PngWriter, RefusesBadInput) {
  TempDir tmp;
  std::string error;
  EXPECT_FALSE(writePngFile(tmp.file("a.png"), {}, 0, 0, error));
  // A 2 × 2 image needs 16 bytes, not 4.
  EXPECT_FALSE(writePngFile(tmp.file("a.png"), std::vector<uint8_t>(4), 2, 2, error));
  EXPECT_FALSE(writePngFile(tmp.file("no/such/dir/a.png"), std::vector<uint8_t>(4), 1, 1, error));
  // Only the last refusal's message is checked.
  EXPECT_FALSE(error.empty());
}
