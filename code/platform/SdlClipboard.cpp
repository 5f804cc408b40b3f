// The desktop clipboard through SDL_GetClipboardText and SDL_SetClipboardText.
#include "platform/SdlClipboard.h"

#include <SDL.h>

std::string SdlClipboard::text() {
  char* text = SDL_GetClipboardText();
  std::string result = text ? text : "";
  SDL_free(text);
  return result;
}

void SdlClipboard::setText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }
