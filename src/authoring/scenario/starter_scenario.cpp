#include "authoring/scenario/starter_scenario.h"

#include "sources/scenario_data.h"

namespace scenario::authoring {
namespace {

// Every row kind an author needs at least once, laid out so that nothing
// collides: the signals stand clear of the station areas and of the
// slow-down's warning board, and the speed board announces the drop to
// 80 km/h 400 m ahead of it.
constexpr std::string_view kLine[] = {
    "[generale]",
    "lunghezza percorso, 12500",
    "progressiva chilometrica uno, 1000, 0, 0",
    "progressiva chilometrica due, 0, 0, 0",
    "progressiva chilometrica tre, 0, 0, 0",
    "sfondo uno, 1000",
    "sfondo due, 3000",
    "sfondo tre, 1",
    "ripetizione segnali 4 codici, 1000, 12000",
    "[curve]",
    "curvad3, 2000, 600",
    "curvas4, 6500, 400",
    "[pendenze]",
    "pendenza,    0,  0",
    "pendenza, 3000, 12",
    "pendenza, 5500,  0",
    "[montagne]",
    "[cartelli]",
    "indicatori_vmax, 6600, 75, 80, 80, 0, , , , 0",
    "[indicazioni]",
    "cartello_indicatore, 9500, (BIVIO FONTECAVA)",
    "[fine]",
    kEndMarker,
};

// Four stations: with three there is no room for both a stop and a station
// passed between the ends. The times leave slack over the fastest run
// (246 s and 320 s with unbounded rates) for a driver who brakes as a
// train does.
constexpr std::string_view kTrain[] = {
    "[generale]",
    "numero vetture, 4",
    "percentuale massa frenata, 100",
    "sabbia, 300",
    "orologio,    7              25            0 ",
    "[aderenze]",
    "aderenza, 0, 90",
    "[vel_limite]",
    "velocita,    0,  30",
    "velocita, 1000, 100",
    "velocita, 7000,  80",
    "[stazioni]",
    "stazione,     0,  2, 700, 1, 1, 0, 4, 1, 0, 2, 1, 1,  1, 7, 30, 0, SERRALTA",
    "stazione,  4500,  4, 600, 0, 1, 0, 1, 1, 0, 4, 1, 1, 30, 7, 36, 0, VALMORA",
    "stazione,  8000, 12, 500, 0, 0, 0, 1, 1, 0, 4, 1, 1,  0, 0,  0, 0, PONTELUNGO",
    "stazione, 12000,  6, 700, 1, 1, 0, 1, 1, 0, 2, 1, 1,  0, 7, 45, 0, ROCCAFERRA",
    "[rallentamenti]",
    "rallentamento, 10600, 50, 200, 0, 1, 0",
    "[segnali]",
    "segnale,  3300, 1, 4, 1, 0, 0, 0, 0, 0, 0,   0",
    "segnale,  4050, 2, 4, 1, 0, 0, 0, 0, 0, 0,   0",
    "segnale,  5300, 2, 4, 1, 0, 0, 0, 0, 0, 0,   0",
    "segnale, 10900, 1, 4, 1, 0, 0, 0, 0, 0, 0,   0",
    "segnale, 11250, 2, 2, 3, 3, 0, 2, 2, 1, 1, 230",
    "[codici]",
    "[fine]",
    kEndMarker,
};

// The notes for the player, in Italian; accented letters are single
// code-page 1252 bytes. One literal per line of the document.
// clang-format off
constexpr std::string_view kNotes[] = {
    "La linea da Serralta a Roccaferra \xE8 lunga 12 km: 100 km/h dal km 1, 80 km/h dal km 7, una pendenza del 12 per mille dal km 3 al km 5,5.",
    "Il treno parte da Serralta alle 7.30, ferma a Valmora (partenza 7.36), passa senza fermarsi da Pontelungo e arriva a Roccaferra alle 7.45.",
    "Dal km 10,6 al km 10,8 c'\xE8 un rallentamento a 50 km/h, segnato sul modulo dei rallentamenti. Buon viaggio!",
    kEndMarker,
};
// clang-format on

}  // namespace

const StarterScenario& starter_scenario() {
  static const StarterScenario starter{kLine, kTrain, kNotes, "101", "R", "240T", "V100 A"};
  return starter;
}

}  // namespace scenario::authoring
