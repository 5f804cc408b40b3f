// The manual's text: chapters of headings, paragraphs and pictures of the controls.
#pragma once

#include <string>
#include <vector>

struct ManualBlock {
  enum Kind { Chapter, Section, Paragraph, Bullet, Picture, Code } kind;
  std::string text;  // Picture: file names below assets/graphics/Images/, separated by spaces
};

// Every block of the manual in reading order.
const std::vector<ManualBlock>& manualBlocks();
