// The text form of a value, as -format's %{KEY} prints it and -where's `~`
// matches it.
#pragma once

#include <string>

#include "plist/plist_json.h"
#include "plist/plist_value.h"

// Writes the text form of `value`: a text itself, a number in decimal, a
// boolean as true or false, a date as YYYY-MM-DDTHH:MM:SSZ, data in base64,
// an array or dictionary as `json` writes it; nothing for nothing and for a
// date that has no such form. `scratch` holds a number or a date meanwhile.
void writeValueText(plist::TextSink& out, plist::Value value, plist::JsonWriter& json, std::string& scratch);

// The same appended to `out`.
void appendValueText(std::string& out, plist::Value value, plist::JsonWriter& json);
