// String escaping for the compact record form.
#include "platform/json_record.h"

#include <cstdio>

namespace engine::json_record_detail {

// Appends a string in JSON quotes, escaping the characters JSON does not allow there and passing
// the remaining bytes through unchanged.
void AppendString(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // c is unsigned, so UTF-8 bytes from 0x80 up are not taken for control characters.
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace engine::json_record_detail
