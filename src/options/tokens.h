// Cutting a command line into parameters and values.
#pragma once

namespace velto {

char* skip_whitespace(char* text);

// Takes the token at `text`, which must not be a blank, terminating its parts in place and dropping the quotes around
// them. `value` is null when the token has no '='. Returns where the next token begins.
char* split_next_param(char* text, char** parameter, char** value);

// Whether the word is one whole item of the comma-separated list.
bool option_list_has_item(const char* list, const char* word);

}  // namespace velto
