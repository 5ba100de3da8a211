/*
 * Keeps the icon table and answers lookups by name from it. The table is one constant array: the
 * catalogue is a view of it, find_icon returns a pointer into it, and icon_glyph goes through
 * find_icon. The array lasts as long as the program, so callers free nothing and may keep what
 * they get.
 */
#include "common/icons/icon_catalogue.h"

#include <array>

namespace tavix::icons {

namespace {

// The order here is the order callers see. The size is written out: a 41st entry would not
// compile, but a removed one would leave an empty entry at the end unless the 40 is lowered too.
constexpr std::array<IconEntry, 40> kIcons{{
    {"check", "\u2714", "Spunta"},           {"cross", "\u2716", "Croce"},
    {"star", "\u2605", "Stella"},            {"heart", "\u2665", "Cuore"},
    {"warning", "\u26A0", "Attenzione"},     {"info", "\u2139", "Informazione"},
    {"phone", "\u260E", "Telefono"},         {"mail", "\u2709", "Posta"},
    {"home", "\u2302", "Casa"},              {"settings", "\u2699", "Impostazioni"},
    {"sun", "\u2600", "Sole"},               {"cloud", "\u2601", "Nuvola"},
    {"umbrella", "\u2602", "Ombrello"},      {"flag", "\u2691", "Bandiera"},
    {"plane", "\u2708", "Aereo"},            {"bolt", "\u26A1", "Fulmine"},
    {"recycle", "\u267B", "Riciclo"},        {"smile", "\u263A", "Sorriso"},
    {"scissors", "\u2702", "Forbici"},       {"pencil", "\u270E", "Matita"},
    {"clock", "\u231A", "Orologio"},         {"music", "\u266B", "Musica"},
    {"arrowRight", "\u279C", "Freccia a destra"}, {"arrowUp", "\u2B06", "Freccia in su"},
    {"arrowDown", "\u2B07", "Freccia in giù"}, {"euro", "\u20AC", "Euro"},
    {"percent", "%", "Percentuale"},         {"sum", "\u03A3", "Somma"},
    {"person", "\U0001F464", "Persona"},     {"lock", "\U0001F512", "Lucchetto"},
    {"search", "\U0001F50D", "Cerca"},       {"folder", "\U0001F4C1", "Cartella"},
    {"chart", "\U0001F4CA", "Grafico"},      {"trend", "\U0001F4C8", "Andamento"},
    {"idea", "\U0001F4A1", "Idea"},          {"cart", "\U0001F6D2", "Carrello"},
    {"truck", "\U0001F69A", "Consegna"},     {"calendar", "\U0001F4C5", "Calendario"},
    {"comment", "\U0001F4AC", "Commento"},   {"pin", "\U0001F4CC", "Puntina"},
}};

}  // namespace

std::span<const IconEntry> icon_catalogue() noexcept { return kIcons; }

const IconEntry* find_icon(std::string_view name) noexcept {
  // By reference, since the address returned must be the table entry's and not that of a copy in
  // the loop.
  for (const IconEntry& e : kIcons)
    if (e.name == name) return &e;
  return nullptr;
}

std::string_view icon_glyph(std::string_view name) noexcept {
  const IconEntry* e = find_icon(name);
  // The fallback is a literal, so its view stays valid as long as a table glyph does.
  return e ? e->glyph : std::string_view("\u25A0");
}

}  // namespace tavix::icons
