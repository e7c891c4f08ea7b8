// Save games: a championship in progress with the players list, the options
// that shape the event and the player's bike, in four slots.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data_reader.h"
#include "engine/disk_file.h"
#include "engine/game_settings.h"
#include "engine/renderer.h"
#include "frontend/championship.h"
#include "frontend/game_controller.h"
#include "frontend/options.h"
#include "frontend/players_list.h"
#include "frontend/series_internal.h"
#include "platform/win32/files.h"
#include "riders/rider_physics.h"

namespace {

// Four save files; Save and LoadSaveGame reach them as slots 2 to 5 (index slot - 2), while
// SaveGamePath and ReadSaveGameName take 0 to 3 directly.
constexpr const char* kSavePaths[4] = {"DATA\\SAVE\\01.SVD", "DATA\\SAVE\\02.SVD", "DATA\\SAVE\\03.SVD",
                                       "DATA\\SAVE\\04.SVD"};
// One temporary file per slot: a save is written here in full and then renamed over the matching
// entry of kSavePaths.
constexpr const char* kTempPaths[4] = {"DATA\\SAVE\\01.TMP", "DATA\\SAVE\\02.TMP", "DATA\\SAVE\\03.TMP",
                                       "DATA\\SAVE\\04.TMP"};

// Indexed by the saved skill, 0 to 2; ParseSave refuses any larger skill before indexing here or
// in kPlayersLists.
constexpr const char* kResultTables[3] = {"DATA\\UI\\CMP2.RLT", "DATA\\UI\\CMP3.RLT", "DATA\\UI\\CMP4.RLT"};
constexpr const char* kPlayersLists[3] = {"DATA\\UI\\LIST1.PLT", "DATA\\UI\\LIST2.PLT", "DATA\\UI\\LIST3.PLT"};

// Element 0 of each array is set on load from the saved condition with the same index as
// g_GameController.conditions.
float* const kConditions[5] = {g_ConditionEngine, g_ConditionWheels, g_ConditionSuspension, g_ConditionBrakes,
                               g_ConditionGearbox};

// Builds the file image in memory, little-endian: U16(0x1234) appends 0x34 then 0x12, and U32
// appends its low half first, so its four bytes run from low to high.
class Out {
 public:
  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  // Stores the float's bit pattern as an unsigned value, so it is read back bit for bit rather
  // than through a decimal form.
  void F32(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    U32(u);
  }
  // The text cut to fit a 256-byte field, with its NUL.
  void Name(const char* s) {
    char field[PLAYER_NAME_SIZE];
    CopyName(field, sizeof field, s);
    // The length counts the NUL: "Ann" is written as the count 4 and then 'A', 'n', 'n', 0, eight
    // bytes in all.
    const std::size_t n = std::strlen(field) + 1;
    U32(static_cast<std::uint32_t>(n));
    bytes.insert(bytes.end(), field, field + n);
  }
  std::string bytes;
};

// A save file as read, before anything is applied.
struct SaveGame {
  char label[PLAYER_NAME_SIZE] = {};
  std::uint8_t skill = 0;
  std::uint32_t riderCount = 0;
  std::uint16_t minutes = 0;
  std::uint8_t damages = 0;
  std::uint8_t weatherOption = 0;
  std::uint16_t current = 0;
  std::uint16_t previous = 0;
  std::uint16_t weather = 0;
  std::uint16_t chosenRider = 0;
  char name[PLAYER_NAME_SIZE] = {};
  std::uint16_t money = 0;
  float conditions[5] = {};
  RiderSetup setup;
  // One vector per rider slot (riderCount is at most 20), each 2 bytes per round: moto 1 at 2r and
  // moto 2 at 2r+1, the order that Save writes.
  std::vector<std::uint8_t> positions[20];
  std::vector<std::uint8_t> noScore[20];
  std::vector<std::uint8_t> played;
};

// Why a file operation failed, from its last error, in the player's terms.
std::string FileError(DWORD error) {
  constexpr DWORD kWriteProtect = 19;
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return "the file does not exist";
    case ERROR_PATH_NOT_FOUND: return "its folder does not exist";
    case ERROR_ACCESS_DENIED: return "access denied (the folder or the file is read-only)";
    case kWriteProtect: return "the disk is write-protected";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "the disk is full";
    // Any other code is shown as a number, e.g. "system error 32".
    default: return "system error " + std::to_string(error);
  }
}

// The dialogs say only that it failed; standard error says where and why.
void ReportFailure(const char* what, const char* path, const std::string& why) {
  std::fprintf(stderr, "Kelvarro: the game could not be %s %s: %s\n", what, path, why.c_str());
  std::fflush(stderr);
}

// Reads the fields in exactly the order Save writes them; the first short or failed read ends the
// parse with false.
bool ReadHeader(DataReader* r, SaveGame* s) {
  if (!r->String(s->label, sizeof s->label) || !r->U8(&s->skill) || !r->U32(&s->riderCount) ||
      !r->U16(&s->minutes) || !r->U8(&s->damages) || !r->U8(&s->weatherOption) || !r->U16(&s->current) ||
      !r->U16(&s->previous) || !r->U16(&s->weather) || !r->U16(&s->chosenRider) ||
      !r->String(s->name, sizeof s->name) || !r->U16(&s->money)) {
    return false;
  }
  for (float& c : s->conditions) {
    if (!r->F32(&c)) return false;
  }
  for (int f = 0; f < RIDER_SETUP_FIELDS; ++f) {
    // Field 4 of the setup is skipped here as it is in Save, so the file holds RIDER_SETUP_FIELDS
    // - 1 setup floats.
    if (f != 4 && !r->F32(&s->setup.field[f])) return false;
  }
  return true;
}

// The whole file, checked against the round count of the saved skill's
// results table: anything out of range or a length that differs refuses it.
// Empty when it can be restored, else why not.
std::string ParseSave(const char* path, SaveGame* s, std::uint16_t* rounds) {
  DiskFile file;
  // The open's failure is turned into a reason at once, before a later call can change the last
  // error.
  if (!file.Open(path, GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ)) return FileError(GetLastError());
  DataReader r(&file);
  if (!ReadHeader(&r, s)) return "the file is damaged (a field cannot be read)";
  // skill indexes the three tables, riderCount bounds the 20 per-rider vectors, and chosenRider
  // must be a slot or 0xFFFF for none.
  if (s->skill > 2 || s->riderCount < 8 || s->riderCount > 20 || s->minutes < 2 || s->minutes > 40 ||
      (s->chosenRider >= 20 && s->chosenRider != 0xFFFF)) {
    return "the file is damaged (a value out of range)";
  }
  const char* table = kResultTables[s->skill];
  std::uint16_t money = 0;
  std::vector<RaceEntry> entries;
  std::vector<RiderSetup> setups;
  // Only the table's round count is used; its money, entries and setups are discarded after
  // parsing.
  if (!RaceSeries::ParseFile(table, &money, &entries, &setups)) {
    return std::string("the results table ") + table + " cannot be read";
  }
  *rounds = static_cast<std::uint16_t>(entries.size());
  // Expected byte count after the header: two tables × riders × rounds × 2 motos, plus one played
  // flag per round. With 10 riders and 6 rounds that is 10·6·2·2 + 6 = 246.
  const std::uint64_t tables = static_cast<std::uint64_t>(s->riderCount) * *rounds * 2 * 2 + *rounds;
  // The rest must match exactly: a file saved against a table with a different round count, or one
  // with trailing bytes, is refused.
  if (s->current >= *rounds || s->previous >= *rounds || r.Remaining() != tables) {
    return std::string("the file is damaged (it does not fit the results table ") + table + ")";
  }
  // Positions first, then noScore, rider after rider, as Save writes them.
  for (auto* positions : {&s->positions, &s->noScore}) {
    for (std::uint32_t i = 0; i < s->riderCount; ++i) {
      (*positions)[i].resize(static_cast<std::size_t>(*rounds) * 2);
      if (!r.Bytes((*positions)[i].data(), (*positions)[i].size())) return "the file cannot be read";
    }
  }
  s->played.resize(*rounds);
  // An empty string reports success to LoadSaveGame.
  return r.Bytes(s->played.data(), s->played.size()) ? "" : "the file cannot be read";
}

}  // namespace

const char* SaveGamePath(std::uint32_t slot) { return slot < 4 ? kSavePaths[slot] : nullptr; }

// Reads only the leading label, so a file damaged further on can still show its name; a zero-sized
// buffer is refused before the file is opened.
bool ReadSaveGameName(std::uint32_t slot, char* out, std::size_t size) {
  if (slot >= 4 || size == 0) return false;
  DiskFile file;
  if (!file.Open(kSavePaths[slot], GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ)) return false;
  DataReader r(&file);
  char label[PLAYER_NAME_SIZE];
  if (!r.String(label, sizeof label)) return false;
  CopyName(out, size, label);
  return true;
}

// Slots 2 to 5 map to save files 0 to 3.
bool Championship::Save(std::uint32_t slot, const char* label) {
  if (slot < 2 || slot > 5) return false;
  const std::uint32_t index = slot - 2;
  // Capped at 20, the most a save holds; ParseSave refuses anything above that.
  const std::uint32_t riders = g_RiderCount < 20 ? g_RiderCount : 20;
  Out out;
  out.Name(label ? label : "");
  out.U8(g_GameSkill);
  out.U32(riders);
  out.U16(g_RaceLengthMinutes);
  out.U8(g_OptionDamages);
  out.U8(g_OptionWeather);
  out.U16(static_cast<std::uint16_t>(current));
  out.U16(static_cast<std::uint16_t>(previousRound));
  const RaceEntry* e = Current();
  // The weather of the current round, or 0 when there is no current entry.
  out.U16(e ? e->weather : 0);
  // A chosen rider of -1 becomes 0xFFFF, which LoadSaveGame reads as no rider chosen.
  out.U16(static_cast<std::uint16_t>(g_PlayersList.entries[0].chosenRider));
  out.Name(g_PlayersList.entries[0].name);
  out.U16(static_cast<std::uint16_t>(g_GameController.money));
  for (float c : g_GameController.conditions) out.F32(c);
  for (int f = 0; f < RIDER_SETUP_FIELDS; ++f) {
    if (f != 4) out.F32(g_RiderSetups[0].field[f]);
  }
  // Each rider's row is written as 2 bytes per round for entryCount rounds, so every row must hold
  // at least 2 × entryCount entries.
  for (auto* table : {&positions, &noScore}) {
    for (std::uint32_t i = 0; i < riders; ++i) {
      for (std::uint16_t r = 0; r < entryCount; ++r) {
        out.U8((*table)[i][2u * r]);
        out.U8((*table)[i][2u * r + 1]);
      }
    }
  }
  // One flag per round; ParseSave accepts the file only if this adds exactly as many bytes as the
  // results table has rounds.
  for (std::uint8_t p : roundPlayed) out.U8(p);

  // A save killed half way left its temporary file; only one save runs at a
  // time, so any that is there now is such a leftover.
  for (const char* leftover : kTempPaths) DeleteFileA(leftover);
  // Written beside the old save, flushed to the disk and renamed over it, the
  // folder flushed after: a failure or a power loss at any step leaves the
  // old save or the new one, whole.
  const char* temporary = kTempPaths[index];
  {
    // The block ends the DiskFile before the rename, so the temporary file is no longer held open
    // when it is moved.
    DiskFile file;
    // CREATE_ALWAYS truncates whatever is there, and sharing mode 0 keeps other opens out while
    // the file is written.
    if (!file.Open(temporary, GENERIC_WRITE, CREATE_ALWAYS, 0)) {
      ReportFailure("saved to", kSavePaths[index], FileError(GetLastError()));
      return false;
    }
    // The flush puts the data on the disk before the rename makes it the save.
    bool written = file.Write(out.bytes.data(), static_cast<int>(out.bytes.size())) && file.Flush();
    // Taken before Close, which can set the last error again, so the report gives the reason the
    // write or the flush failed.
    const DWORD error = GetLastError();
    // Close runs even after a failed write, and a failed close also fails the save.
    written = file.Close() && written;
    if (!written) {
      ReportFailure("saved to", kSavePaths[index], FileError(error));
      DeleteFileA(temporary);
      return false;
    }
  }
  // REPLACE_EXISTING swaps the new file in over the old save; WRITE_THROUGH returns only once the
  // move has reached the disk.
  if (!MoveFileExA(temporary, kSavePaths[index], MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ReportFailure("saved to", kSavePaths[index], FileError(GetLastError()));
    DeleteFileA(temporary);
    return false;
  }
  return true;
}

bool Championship::LoadSaveGame(std::uint32_t slot) {
  // Same slot-to-file mapping as Save.
  if (slot < 2 || slot > 5) return false;
  const char* path = kSavePaths[slot - 2];
  SaveGame s;
  std::uint16_t rounds = 0;
  // The whole file is parsed and checked before any game state is touched, so a refused file
  // leaves the championship as it was.
  if (const std::string why = ParseSave(path, &s, &rounds); !why.empty()) {
    ReportFailure("loaded from", path, why);
    return false;
  }
  // The players list is read into a scratch list first, so that a damaged
  // one refuses the restore before anything has changed.
  {
    static PlayersList scratch;
    if (!scratch.Load(kPlayersLists[s.skill])) {
      ReportFailure("loaded from", path, std::string("the players list ") + kPlayersLists[s.skill] + " cannot be read");
      return false;
    }
  }

  // Game state changes from here on; the skill is set through the controller before its results
  // table is loaded.
  g_GameController.Command(CMD_SET_SKILL, s.skill, 0, "NULL");
  g_RiderCount = s.riderCount;
  // The table is loaded again; its round count must still be the one that ParseSave checked the
  // file against.
  if (!Load(kResultTables[s.skill]) || entryCount != rounds) {
    ReportFailure("loaded from", path, std::string("the results table ") + kResultTables[s.skill] + " cannot be read");
    return false;
  }
  // This list was already read once into the scratch list above.
  g_PlayersList.Load(kPlayersLists[s.skill]);

  SetRaceLengthMinutes(s.minutes);
  g_OptionDamages = s.damages;
  g_OptionWeather = s.weatherOption;
  current = static_cast<std::int16_t>(s.current);
  previousRound = static_cast<std::int16_t>(s.previous);
  // s.current was checked to be less than rounds, which equals entryCount here, so the index is
  // inside the entries.
  entries[s.current].weather = s.weather;
  // No rider chosen before saving (-1): slot 0 keeps the list's first rider.
  if (s.chosenRider != 0xFFFF) {
    const auto c = static_cast<std::uint8_t>(s.chosenRider);
    g_PlayersList.Select(0, c);
    g_PlayersList.Select(c, 0);
  }

  // The saved name goes both to slot 0's entry and to the list's player name.
  CopyName(g_PlayersList.entries[0].name, PLAYER_NAME_SIZE, s.name);
  CopyName(g_PlayersList.playerName, PLAYER_NAME_SIZE, s.name);
  g_PlayersList.entries[0].money = static_cast<std::int16_t>(s.money);
  for (int p = 0; p < 5; ++p) {
    kConditions[p][0] = s.conditions[p];
    g_GameController.conditions[p] = s.conditions[p];
  }
  CopySetup(&g_RiderSetups[0], s.setup);

  // Recounted from the restored flags: flags 1, 1, 0, 0 give 2.
  roundsStarted = 0;
  for (std::uint16_t r = 0; r < rounds; ++r) {
    roundPlayed[r] = s.played[r];
    if (s.played[r]) ++roundsStarted;
  }
  for (std::uint32_t i = 0; i < s.riderCount; ++i) {
    // Only the saved riders' rows are replaced; slots at or past riderCount keep their previous
    // tables.
    positions[i] = s.positions[i];
    noScore[i] = s.noScore[i];
  }
  for (std::uint32_t i = 0; i < s.riderCount; ++i) {
    int points = 0;
    // Points are not stored in the file; each rider's total is rebuilt from the restored positions
    // as the sum of both motos of every round (true asks for the first moto, as ShowStandings uses
    // it).
    for (std::uint16_t r = 0; r < rounds; ++r) points += GetMotoPoints(i, r, true) + GetMotoPoints(i, r, false);
    g_PlayersList.entries[i].points = 0;
    AddPoints(&g_PlayersList.entries[i].points, points);
  }
  // Both race types are cleared, so the restored championship starts with no session under way.
  g_RaceType = RACE_TYPE_NONE;
  g_PreviousRaceType = RACE_TYPE_NONE;
  return true;
}
