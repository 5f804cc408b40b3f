// The desktop clipboard through SDL (the video subsystem must be running).
#pragma once

#include "platform/AudioClipboard.h"

class SdlClipboard : public DesktopClipboard {
 public:
  std::string text() override;
  void setText(const std::string& text) override;
};
