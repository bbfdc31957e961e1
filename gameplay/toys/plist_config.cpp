/*
 * Turns a plist's top-level dict into a particle config: each key is paired with the element after
 * it, the pairs go into a string map, and ConfigFromParticleValues converts them. Both refusals
 * return before that, with ok still false and config at its defaults.
 */
#include "gameplay/toys/plist_config.h"

#include <cctype>
#include <string>

#include <pugixml.hpp>

#include "engine/core/log.h"

namespace sprout {

ParticleFileResult PlistConfig::ParsePlistConfig(std::string_view text) {
  ParticleFileResult result;
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) {
    result.error = std::string("not XML: ") + parsed.description() + " at byte " + std::to_string(parsed.offset);
  } else if (!doc.child("plist").child("dict")) {
    result.error = "no plist/dict element";
  }
  if (!result.error.empty()) {
    engine::Log::error("PlistConfig>>> " + result.error);
    return result;
  }

  std::map<std::string, std::string, std::less<>> values;
  for (pugi::xml_node key : doc.child("plist").child("dict").children("key")) {
    std::string name = key.child_value();
    // Only the key is lowered; unlike in the pex reader, the values keep their case.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Comments or text may stand between key and value, so the walk goes on to the next element.
    pugi::xml_node value = key.next_sibling();
    while (value && value.type() != pugi::node_element) value = value.next_sibling();
    // A last key with no element after it is dropped.
    if (value) values[name] = value.child_value();
  }
  result.config = ConfigFromParticleValues(values, ParticleFileFormat::Plist);
  result.ok = true;
  return result;
}

}  // namespace sprout
