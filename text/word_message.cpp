/*
 * Builds the message in a string sized beforehand.
 */
#include "text/word_message.h"

std::string WordMessage(std::string_view word, std::string_view what) {
  std::string message;
  // 4 is two quotes, colon and blank.
  message.reserve(word.size() + what.size() + 4);
  message += '"';
  message += word;
  message += "\": ";
  message += what;
  return message;
}
