/*
 * Turns pex XML into a particle config in three steps: lower-case the text, parse it, and flatten
 * the attributes of the emitter's child elements into one string map that ConfigFromParticleValues
 * converts. A failed parse or a missing root returns early, with ok still false and config at its
 * defaults.
 */
#include "gameplay/toys/pex_config.h"

#include <cctype>
#include <string>

#include <pugixml.hpp>

#include "engine/core/log.h"

namespace sprout {

ParticleFileResult PexConfig::ParsePexConfig(std::string_view text) {
  ParticleFileResult result;
  // The copy is lowered whole, values included, because pugixml matches names by exact case.
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(lower.data(), lower.size());
  if (!parsed) {
    result.error = std::string("not XML: ") + parsed.description() + " at byte " + std::to_string(parsed.offset);
  } else if (!doc.child("particleemitterconfig")) {
    result.error = "no particleEmitterConfig element";
  }
  if (!result.error.empty()) {
    engine::Log::error("PexConfig>>> " + result.error);
    return result;
  }

  // Flat keys: the element's name for "value", the name and the attribute's otherwise
  // ("gravity" x -> "gravityx", "startcolor" red -> "startcolorred").
  std::map<std::string, std::string, std::less<>> values;
  for (pugi::xml_node e : doc.child("particleemitterconfig").children()) {
    if (e.type() != pugi::node_element) continue;
    for (pugi::xml_attribute a : e.attributes()) {
      std::string key = e.name();
      if (std::string_view(a.name()) != "value") key += a.name();
      // A repeated key overwrites the earlier one, so the last in the file wins.
      values[key] = a.value();
    }
  }
  result.config = ConfigFromParticleValues(values, ParticleFileFormat::Pex);
  result.ok = true;
  return result;
}

}  // namespace sprout
