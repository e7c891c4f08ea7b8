/*
 * Writes a text trace of network traffic to a file named by an environment variable. The file is
 * opened the first time anything asks for it and is never reopened. Each capture call gets the
 * stream from File() and returns at once when it is null, so with the variable unset or empty
 * every entry point does nothing after the single lookup. A message line holds a millisecond time,
 * the direction, the type name, the size, both ends and a summary of the body built by Fields.
 * System messages and free-form notes get shorter lines of their own. Float values are written as
 * hex bit patterns so that two traces can be compared exactly.
 */
#include "network/net_capture.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "network/net_messages.h"
#include "platform/win32/timer.h"

namespace {

// The open stream, or null when capture is off or the open failed; once opened it stays open for
// the rest of the program.
std::FILE* g_file = nullptr;
// Set by the first File() call, so the environment is read and the open is tried at most once; a
// failed open is not retried.
bool g_tried = false;

std::FILE* File() {
  if (!g_tried) {
    g_tried = true;
    const char* path = std::getenv("KELVARRO_NET_LOG");
    // An unset or empty variable leaves capture off; mode "w" throws away any earlier trace at the
    // same path.
    if (path != nullptr && *path != '\0') {
      g_file = std::fopen(path, "w");
      // Line by line: a machine that is killed mid-race leaves all it saw.
      if (g_file) std::setvbuf(g_file, nullptr, _IOLBF, 0);
    }
  }
  return g_file;
}

// Condition values as their bit patterns, so that a checker compares them
// exactly.
std::uint32_t Bits(float v) {
  // memcpy reads the float's representation without an aliasing cast; for example 1.0f becomes
  // 3f800000.
  std::uint32_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

void AppendConditions(std::string* line, const NetConditions& values) {
  char part[16];
  for (float v : values) {
    // Each value is a space plus eight zero-padded hex digits, which fits the 16-byte buffer with
    // its terminator and keeps every field the same width.
    std::snprintf(part, sizeof part, " %08" PRIx32, Bits(v));
    *line += part;
  }
}

void AppendState(std::string* line, const NetRiderStateFields& s) {
  char part[64];
  // Only the three position components of the state are printed.
  std::snprintf(part, sizeof part, " %d %d %d", s.position[0], s.position[1], s.position[2]);
  *line += part;
}

// Decodes the message once and appends " key=value" pieces for whichever body alternative it
// holds. A message too short to decode gives " short". A body type not listed here gives an empty
// string, so the line ends after its header.
std::string Fields(std::span<const std::uint8_t> bytes) {
  const std::optional<NetMessage> m = DecodeNetMessage(bytes);
  if (!m) return " short";
  std::string line;
  char part[96];
  if (const auto* v = std::get_if<NetValue>(&m->body)) {
    std::snprintf(part, sizeof part, " value=%" PRIu32, v->value);
    line += part;
  } else if (const auto* s = std::get_if<NetRiderStateMessage>(&m->body)) {
    line += " pos";
    AppendState(&line, s->state);
  } else if (const auto* snap = std::get_if<NetSnapshot>(&m->body)) {
    // All NET_SLOTS entries are printed, used or not, each as its id followed by its position.
    for (std::size_t k = 0; k < NET_SLOTS; ++k) {
      std::snprintf(part, sizeof part, " id%zu=%" PRIu32, k, snap->playerIds[k]);
      line += part;
      AppendState(&line, snap->states[k]);
    }
  } else if (const auto* f = std::get_if<NetRiderFactors>(&m->body)) {
    line += " cond";
    AppendConditions(&line, f->values);
  } else if (const auto* all = std::get_if<NetAllFactors>(&m->body)) {
    for (std::size_t k = 0; k < NET_SLOTS; ++k) {
      std::snprintf(part, sizeof part, " id%zu=%" PRIu32, k, all->playerIds[k]);
      line += part;
      AppendConditions(&line, all->values[k]);
    }
  } else if (const auto* r = std::get_if<NetResultMessage>(&m->body)) {
    std::snprintf(part, sizeof part, " id=%" PRIu32 " place=%u time=%" PRIu32 " best=%" PRIu32 " laps=%u out=%u",
                  r->playerId, r->position, r->finishTime.totalMs, r->bestLap.totalMs, r->laps, r->out);
    line += part;
  } else if (const auto* start = std::get_if<NetRaceStart>(&m->body)) {
    // Only the low byte of the event index is printed.
    std::snprintf(part, sizeof part, " event=%u weather=%u", start->eventIndex & 0xFF, start->weather);
    line += part;
  } else if (const auto* sel = std::get_if<NetSelection>(&m->body)) {
    std::snprintf(part, sizeof part, " event=%u page=%u", sel->eventIndex, sel->pageValue);
    line += part;
  } else if (const auto* info = std::get_if<NetPlayerInfo>(&m->body)) {
    std::snprintf(part, sizeof part, " id=%" PRIu32 " rider=%u", info->playerId, info->riderNumber);
    line += part;
  }
  return line;
}

}  // namespace

// Calling this also opens the file on first use; callers check it before gathering the data for a
// note.
bool NetCaptureOn() { return File() != nullptr; }

// Maps a type code to a fixed name for the trace; any code not listed prints as UNKNOWN.
const char* NetMessageName(std::uint32_t type) {
  switch (type) {
    case NET_MSG_SELECTION: return "SELECTION";
    case NET_MSG_EVENT_OPTION: return "EVENT_OPTION";
    case NET_MSG_PLAYER_INFO: return "PLAYER_INFO";
    case NET_MSG_RACE_SETUP: return "RACE_SETUP";
    case NET_MSG_HELLO: return "HELLO";
    case NET_MSG_CONFIRM: return "CONFIRM";
    case NET_MSG_PLAYER_TEXT: return "PLAYER_TEXT";
    case NET_MSG_RACE_START: return "RACE_START";
    case NET_MSG_READY: return "READY";
    case NET_MSG_ALL_READY: return "ALL_READY";
    case NET_MSG_NEW_SERVER: return "NEW_SERVER";
    case NET_MSG_RIDER_OUT: return "RIDER_OUT";
    case NET_MSG_RIDER_BACK: return "RIDER_BACK";
    case NET_MSG_INTRO_DONE: return "INTRO_DONE";
    case NET_MSG_ALL_INTRO_DONE: return "ALL_INTRO_DONE";
    case NET_MSG_START_RACE: return "START_RACE";
    case NET_MSG_RIDER_STATE: return "RIDER_STATE";
    case NET_MSG_SNAPSHOT: return "SNAPSHOT";
    case NET_MSG_RIDER_FACTORS: return "RIDER_FACTORS";
    case NET_MSG_ALL_FACTORS: return "ALL_FACTORS";
    case NET_MSG_RIDER_STATE_2: return "RIDER_STATE_2";
    case NET_MSG_RACE_CLOCK: return "RACE_CLOCK";
    case NET_MSG_LAST_LAP: return "LAST_LAP";
    case NET_MSG_RIDER_FINISHED: return "RIDER_FINISHED";
    case NET_MSG_RESULT: return "RESULT";
    case NET_MSG_RESULTS_DONE: return "RESULTS_DONE";
    default: return "UNKNOWN";
  }
}

void NetCaptureMessage(bool sent, std::uint32_t from, std::uint32_t to, std::span<const std::uint8_t> bytes,
                       bool guaranteed) {
  std::FILE* f = File();
  if (!f) return;
  // The type is peeked on its own, so the name on the line does not depend on Fields decoding the
  // whole body.
  const std::optional<NetMessageType> type = PeekNetMessageType(bytes);
  // The guaranteed marker is written only on SEND lines; RECV lines never carry it, whatever the
  // flag says.
  std::fprintf(f, "%" PRIu32 " %s %s size=%zu from=%" PRIu32 " to=%" PRIu32 "%s%s\n", timeGetTime(),
               sent ? "SEND" : "RECV", type ? NetMessageName(*type) : "UNKNOWN", bytes.size(), from, to,
               sent && guaranteed ? " guaranteed" : "", Fields(bytes).c_str());
}

void NetCaptureSystem(std::uint32_t type, std::size_t size) {
  std::FILE* f = File();
  if (!f) return;
  // System messages are logged by their raw type number, not by a name.
  std::fprintf(f, "%" PRIu32 " SYSTEM %" PRIu32 " size=%zu\n", timeGetTime(), type, size);
}

void NetCaptureNote(const char* what, const char* format, ...) {
  std::FILE* f = File();
  if (!f) return;
  // vsnprintf cuts details longer than 511 characters instead of overflowing the buffer.
  char details[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(details, sizeof details, format, args);
  va_end(args);
  std::fprintf(f, "%" PRIu32 " %s %s\n", timeGetTime(), what, details);
}
