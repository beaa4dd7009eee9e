#include "options/tokens.h"

#include "firmware/char_class.h"
#include "firmware/comma_list.h"

namespace velto {

char* skip_whitespace(char* text) {
  while (is_blank(*text)) ++text;
  return text;
}

char* split_next_param(char* text, char** parameter, char** value) {
  bool drop_closing_quote = *text == '"';
  bool in_quotes = drop_closing_quote;
  if (in_quotes) ++text;
  *parameter = text;
  *value = nullptr;
  if (*text == '\0') return text;

  char* equals = nullptr;
  char* end = text;
  do {
    if (*end == '=' && end != text && !equals) equals = end;
    if (*end == '"') in_quotes = !in_quotes;
    ++end;
  } while (*end != '\0' && (in_quotes || !is_blank(*end)));

  if (equals) {
    *equals = '\0';
    *value = equals + 1;
    if (**value == '"') {
      ++*value;
      drop_closing_quote = true;
    }
  }
  if (drop_closing_quote && end[-1] == '"') end[-1] = '\0';
  if (*end != '\0') *end++ = '\0';
  return skip_whitespace(end);
}

bool option_list_has_item(const char* list, const char* word) {
  while (*list != '\0') {
    if (is_list_item(list, word)) return true;
    list = next_list_item(list);
  }
  return false;
}

}  // namespace velto
