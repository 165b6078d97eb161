// Stepped attenuators: volume controls of switched resistors (a series string, a ladder of L
// sections, a series resistor with switched shunts) and switched step attenuators of pads;
// their exact and standard values and what each position or setting of the built control does.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "padcalc/core/circuit.h"
#include "padcalc/core/combine.h"
#include "padcalc/core/netlist.h"
#include "padcalc/core/request.h"
#include "padcalc/core/series.h"
#include "padcalc/core/tolerance.h"

namespace padcalc {

enum class SteppedKind {
  kSeries,    // one string from the input to ground, the wiper on a tap
  kLadder,    // a series and a shunt resistor at each position, the source's load constant
  kShunt,     // one series resistor, a shunt to ground at each position
  kSwitched,  // pads of fixed losses, each switched in or bypassed
};

// "series", "ladder", "shunt", "switched".
std::string_view stepped_kind_name(SteppedKind kind);

// The limits of a volume control's resistances (its total, its load and its source), ohms.
inline constexpr double kMinControlOhms = 1.0;
inline constexpr double kMaxControlOhms = 1.0e7;
// The deepest position a volume control reaches, and the most positions it has.
inline constexpr double kMaxControlDepthDb = 120.0;
inline constexpr std::size_t kMaxPositions = 100;
// The most sections of a switched attenuator (2^n settings), and the most their losses add up
// to (every setting's figures stay exact to well within 0.001 dB up to there).
inline constexpr std::size_t kMaxSections = 10;
inline constexpr double kMaxCascadeDb = 200.0;
// The finest step between a control's positions.
inline constexpr double kMinStepDb = 0.01;
// The smallest part a volume control may take by default, and the range it may be set to: a
// switch's contact alone is tens of milliohms.
inline constexpr double kDefaultMinPartOhms = 1.0;
inline constexpr double kMinMinPartOhms = 0.01, kMaxMinPartOhms = 1000.0;
// Up to this many positions a series string's values are the best of all the combinations of
// each resistor's two series neighbours; beyond, the best a search changing one resistor at a
// time finds from nearest rounding and from a start that rounds each part of the string below
// a tap as a whole (never worse than nearest rounding).
inline constexpr std::size_t kMaxProvenStringPositions = 24;

// What to design. A volume control's position p (from 1) lies depth_db[p-1] below position 1
// (depth_db[0] is 0, each further one deeper); a mute adds a last position to ground.
struct SteppedRequest {
  SteppedKind kind = SteppedKind::kSeries;
  double total_ohms = 0.0;  // the string, the ladder's input or the series resistor
  std::vector<double> depth_db;
  bool mute = false;
  std::optional<double> load_ohms;  // across the wiper; none: open
  double source_ohms = 0.0;         // behind the input
  // A switched attenuator: between z_ohms on both sides, sections of these losses.
  double z_ohms = 0.0;
  Pad pad = Pad::kT;
  std::vector<double> section_loss_db;
  Series series = Series::kE24;
  std::shared_ptr<const Stock> stock;  // where given, the values come from it, not the series
  Pick pick = Pick::kBest;
  std::optional<double> tolerance_pct;  // each resistor within +- this (switched: T, PI only)
  double min_part_ohms = kDefaultMinPartOhms;  // a volume control's smallest part (0: a wire)
  bool combine = false;      // a volume control's resistor may be a pair where that misses less
  std::size_t channels = 1;  // the parts list counts for this many
  std::optional<double> source_volts;  // a volume control's source EMF, RMS volts
  std::optional<double> level_dbm;     // the power into a switched attenuator's input
  RatingRule rating;                   // with powers: how each part's rating is chosen
  // Two channels should track within this: the loosest tolerance of kMatchTolerancesPct that
  // keeps every position or setting within it is worked out.
  std::optional<double> match_db;
};

// The tolerances a match is tried at, the tightest first.
inline constexpr double kMatchTolerancesPct[] = {0.05, 0.1, 0.25, 0.5, 1.0, 2.0, 5.0};

// The most channels a parts list counts for.
inline constexpr std::size_t kMaxChannels = 16;

// Why a part falls below the smallest allowed: the control goes deeper than its kind reaches
// with that part, or (no deeper than that) its step between two positions is too fine for it.
enum class SmallPartCause { kDepth, kStep };

// Why a request cannot be designed.
enum class SteppedRefusal {
  kNone,
  kLoadTooLow,    // the ladder's shunt would need a negative value at refused_position
  kPartTooSmall,  // refused_position needs a part of refused_part_ohms, below min_part_ohms
  kNotDeeper,     // refused_position, built, attenuates no more than the one before it
  kNoSignal,      // setting refused_position, built, passes nothing: a shunt rounds to 0 ohms
};

// One resistor's exact value and the one it is built with. An infinite value is no resistor
// at all (open); 0 a wire. With pairs, it may be built from two parts: standard_ohms is then
// the pair's value.
struct ResistorChoice {
  double exact_ohms = 0.0;
  double standard_ohms = 0.0;
  std::optional<ResistorPair> pair;
};

// What the source's EMF gives across the load at one position, and the impedances there.
struct PositionFigures {
  double level = 0.0;                // load voltage over the source's EMF
  double presented_zin_ohms = 0.0;   // what the source sees, the load on the wiper
  double presented_zout_ohms = 0.0;  // what the load sees, the source behind the input
};

struct SteppedPosition {
  std::size_t position = 0;  // from 1
  bool mute = false;         // the last position, to ground: no figures
  double target_db = 0.0;
  double built_db = 0.0;  // 20 log10 of the load voltage at position 1 over at this one
  double error_db = 0.0;  // built less target
  double presented_zin_ohms = 0.0;
  double presented_zout_ohms = 0.0;
  std::optional<Range> built_range_db;  // with a tolerance
  // With a tolerance: the most two channels of such parts differ, the width of the range.
  std::optional<double> tracking_db;
  // A ladder's arm (in series with the line) and shunt, a shunt control's shunt.
  ResistorChoice arm;
  ResistorChoice shunt;
};

struct SteppedSection {
  double loss_db = 0.0;
  Pad pad = Pad::kT;
  // R1 to R3 and a bridged pad's R4 (NaN for the others).
  std::array<double, 4> exact_ohms{};
  std::array<double, 4> standard_ohms{};
  // With a level: the most each resistor dissipates over all settings, watts.
  std::array<double, 4> max_power_w{};
  std::array<double, 4> rating_w{};  // and the rating each one needs (NaN: none)
};

struct SteppedSetting {
  std::vector<std::size_t> sections_in;  // numbers from 1
  double target_db = 0.0;
  double built_db = 0.0;  // the power loss of the built cascade between Z(in) and Z(out)
  double error_db = 0.0;
  double presented_zin_ohms = 0.0;      // at the input, the output loaded by Z(out)
  double presented_zout_ohms = 0.0;     // at the output, the input fed from Z(in)
  std::optional<Range> built_range_db;  // with a tolerance
  std::optional<double> tracking_db;    // its width
};

// Two settings next to each other in target attenuation (numbers from 1) and the loudest a
// listener hears while the relays change between them: the least built attenuation of the
// states passed through, the ends excluded, over every order the relays may change in, when
// the sections leaving all go out before any coming in comes in, and the other way round;
// none where no state lies between.
struct SteppedTransition {
  std::size_t from_setting = 0;
  std::size_t to_setting = 0;
  std::optional<double> loudest_db_out_first;
  std::optional<double> loudest_db_in_first;
};

// A volume control as a builder wires it: a switch of `decks` decks of `positions` lugs and a
// common each (at position p every deck's common touches its lug p), the parts soldered
// between named points and the wires. Points: IN, OUT, GND, C1 (deck 1's common), L1.3 (deck
// 1, lug 3). The source drives IN, the load sits between OUT and GND.
enum class Contacts {
  kShorting,     // the common touches the next lug before it leaves the last
  kNonShorting,  // it leaves the last lug before it touches the next
};

struct WiredPart {
  std::string part;         // R1, R2 ... or a ladder's RS1 ... and RP1 ...; a pair's R1a and R1b
  double exact_ohms = 0.0;  // of a pair's part: the whole resistor's
  double standard_ohms = 0.0;
  std::string a, b;
  std::optional<Joint> joint;  // a pair's part: how the pair is joined
  double max_power_w = 0.0;    // with a source's EMF: the most it dissipates at any position
  double rating_w = 0.0;       // and the rating it needs (NaN: none)
};

struct Wire {
  std::string a, b;
};

struct SteppedWiring {
  std::size_t decks = 0;
  std::size_t positions = 0;  // the mute's included
  Contacts contacts = Contacts::kShorting;
  std::vector<WiredPart> parts;
  std::vector<Wire> wires;  // the parts of 0 ohms among them
};

// A point of a volume control: the input, the output, ground, a deck's common or one of a
// deck's lugs (decks and positions from 1).
struct SwitchPoint {
  enum class Kind { kIn, kOut, kGnd, kCommon, kLug };
  Kind kind = Kind::kIn;
  std::size_t deck = 0;
  std::size_t position = 0;
};

// The point as the wiring list names it: IN, OUT, GND, C1 (deck 1's common), L1.3 (deck 1,
// lug 3).
std::string point_name(const SwitchPoint& point);

// One resistor of a control between two points: a string's R1 ..., a ladder's RS1 ... (along
// the line) and RP1 ... (across it), a shunt control's R1 and RP1 ...
struct ControlPart {
  std::string name;
  ResistorChoice choice;
  SwitchPoint a, b;
  bool shunt = false;
};

// A volume control as it is built: a switch of `decks` decks of `positions` lugs and a common
// each (at position p every deck's common touches its lug p), the wires that join two points
// for good, and the resistors in order from the input down.
struct ControlCircuit {
  SteppedKind kind = SteppedKind::kSeries;
  std::size_t decks = 1;
  std::size_t positions = 0;  // the mute's included
  std::vector<std::pair<SwitchPoint, SwitchPoint>> wires;
  std::vector<ControlPart> parts;
};

struct SteppedDesign {
  SteppedRequest request;
  SteppedRefusal refusal = SteppedRefusal::kNone;
  std::size_t refused_position = 0;
  double least_load_ohms = 0.0;    // kLoadTooLow: the load the refused position needs
  double refused_part_ohms = 0.0;  // kPartTooSmall: the exact value it would need
  // kPartTooSmall: the deepest position before it, all of whose parts are large enough.
  std::size_t deepest_position = 0;
  double deepest_db = 0.0;
  // kPartTooSmall: the deepest any control of this kind, total, load and source reaches with a
  // last part of the smallest series value allowed (smallest_part_ohms).
  double deepest_kind_db = 0.0;
  double smallest_part_ohms = 0.0;
  SmallPartCause small_part_cause = SmallPartCause::kDepth;
  // kNotDeeper: the built attenuation of the refused position and of the one before it.
  double refused_built_db = 0.0;
  double previous_built_db = 0.0;
  // A series string's values chosen as the best of all combinations of neighbours.
  bool proven_best = false;
  double built_total_ohms = 0.0;  // the series string's standard values added up
  double worst_error_db = 0.0;    // the largest |error| of any position or setting
  // The series string from the input down (series), the one series resistor (shunt).
  std::vector<ResistorChoice> resistors;
  std::vector<SteppedPosition> positions;
  std::vector<SteppedSection> sections;
  std::vector<SteppedSetting> settings;
  std::vector<SteppedTransition> transitions;  // a switched attenuator's, in target order
  ControlCircuit circuit;                      // a volume control's, its values chosen
  SteppedWiring wiring;                        // a volume control's, soldered from its circuit
  // The parts to order for every channel, one entry a standard value from the lowest up; with
  // a source's EMF or a level, the most any part of that value dissipates.
  struct PartCount {
    double standard_ohms = 0.0;
    std::size_t count = 0;
    double max_power_w = 0.0;
    double rating_w = 0.0;  // the largest its parts need (NaN: one has none)
  };
  std::vector<PartCount> parts;
  bool powers = false;  // the powers are worked out
  // With powers: the parts whose rating falls short, in part order (section 0: a volume
  // control's part; else the section's number, from 1).
  struct RatingNote {
    std::string part;
    std::size_t section = 0;
    PartRating rating;
  };
  std::vector<RatingNote> rating_notes;
  // With a match: the loosest of kMatchTolerancesPct at which every position or setting tracks
  // within it; none if none does.
  std::optional<double> tolerance_for_match_pct;
};

SteppedDesign design_stepped(const SteppedRequest& request);

// The circuit of one position (from 1) of a volume control, or of one setting (from 1) of a
// switched attenuator, from the exact or the standard values. Ports in, out and gnd; a series
// string's taps t2, t3 ..., a cascade's joints j1, j2 ... and each pad's middle m1, m2 ...
Netlist stepped_netlist(const SteppedDesign& design, std::size_t position, bool exact);

// The figures of a circuit fed from source_ohms and loaded by load_ohms (none: open).
PositionFigures measure_netlist(const Netlist& circuit, double source_ohms,
                                std::optional<double> load_ohms);

}  // namespace padcalc
