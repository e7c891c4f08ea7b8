/*
 * Runs the DirectPlay session for the network game. It creates the DirectPlay and lobby objects,
 * lists connections, modems, sessions and players into global tables, builds an address from the
 * lobby settings, hosts, joins and leaves, and pumps received messages into their handlers. Slots
 * are the players-list entries, with slot 0 for this machine's player; a nonzero DPID in a slot
 * marks it as used. The host also owns a "##SERVER##" player whose queue is pumped beside the
 * local one, and it keeps per-slot snapshot and condition records that are reset whenever a slot
 * gains or loses a player. The object lives in program storage and is built and torn down through
 * InstallNetworkGame.
 */
#include "network/net_game.h"

#include <algorithm>
#include <cstring>

#include "engine/program_objects.h"
#include "engine/renderer.h"
#include "engine/scene/scene.h"
#include "engine/services/front_end.h"
#include "engine/system.h"
#include "frontend/championship.h"
#include "frontend/game_controller.h"
#include "frontend/players_list.h"
#include "frontend/race_series.h"
#include "network/net_capture.h"
#include "platform/win32/timer.h"
#include "riders/rider.h"

const GUID NET_APPLICATION_GUID = {0x5c1e9a47, 0x2b6d, 0x4f18, {0x9a, 0x3e, 0x71, 0x0d, 0x4b, 0x82, 0xc6, 0x15}};
// The long name that marks a session's server player; EnumPlayersCallback, PlayerCreated and
// PlayerDestroyed tell it apart from real players by exact string match.
const char NET_SERVER_NAME[] = "##SERVER##";
const char NET_NEW_PLAYER_NAME[] = "##NEWPLAYER##";

IDirectPlay4A* g_DirectPlay = nullptr;
IDirectPlayLobby3A* g_DirectPlayLobby = nullptr;
NetConnection g_NetConnections[NET_MAX_CONNECTIONS];
std::uint8_t g_NetConnectionCount = 0;
NetSessionEntry g_NetSessions[NET_MAX_SESSIONS];
NetPlayerName g_NetPlayerNames[NET_PLAYER_SLOTS];
// Mirrored in the object's serverPlayerId by SetServerPlayer and EnumPlayersCallback; zero means
// no server player is known.
DPID g_NetServerPlayerId = 0;
// The receive buffer's size as Pump last left it.
std::uint32_t g_NetReceiveBufferSize = 0;

namespace {

// Indexed by connection kind 0 to 3, this table is handed to the settings together with the
// enumerated providers to pick a connection.
const GUID kKindProviders[4] = {DPSPGUID_IPX, DPSPGUID_TCPIP, DPSPGUID_MODEM, DPSPGUID_SERIAL};

void CopyText(char* to, const char* from) {
  // Copies at most NET_NAME_TEXT_SIZE-1 characters and always terminates, so a null source gives
  // an empty string and a long one is cut; `to` must hold NET_NAME_TEXT_SIZE bytes.
  const std::size_t n = from ? strnlen(from, NET_NAME_TEXT_SIZE - 1) : 0;
  if (n > 0) std::memcpy(to, from, n);
  to[n] = '\0';
}

// A name handed to us by the DirectPlay layer for a peer's player: cut to
// the game's 255 characters.
void CopyPeerName(char* to, const char* from) {
  if (!from) {
    to[0] = '\0';
    return;
  }
  // strnlen stops at NET_NAME_TEXT_SIZE, so a name without a terminator is not read past that;
  // CopyPeerText does the final fit into the buffer.
  const std::size_t n = strnlen(from, NET_NAME_TEXT_SIZE);
  CopyPeerText(std::span(reinterpret_cast<const std::uint8_t*>(from), n), to, NET_NAME_TEXT_SIZE);
}

bool IsServerName(const char* longName) { return longName && std::strcmp(longName, NET_SERVER_NAME) == 0; }

void ReleaseDirectPlay() {
  if (g_DirectPlay) g_DirectPlay->Release();
  g_DirectPlay = nullptr;
}

// The earlier object is released first, so after each call one fresh instance exists, or none if
// creation failed.
bool NewDirectPlay() {
  ReleaseDirectPlay();
  void* out = nullptr;
  if (CoCreateInstance(CLSID_DirectPlay, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay4A, &out) != DP_OK) return false;
  g_DirectPlay = static_cast<IDirectPlay4A*>(out);
  return true;
}

BOOL EnumConnectionsCallback(const GUID* serviceProvider, void*, DWORD, const DPNAME* name, DWORD, void*) {
  // Returning FALSE stops the enumeration once the table is full, so the count never exceeds
  // NET_MAX_CONNECTIONS.
  if (g_NetConnectionCount >= NET_MAX_CONNECTIONS || !serviceProvider) return FALSE;
  NetConnection& c = g_NetConnections[g_NetConnectionCount++];
  c.serviceProvider = *serviceProvider;
  CopyText(c.name, name ? name->lpszShortNameA : "");
  return TRUE;
}

BOOL EnumModemCallback(REFGUID dataType, DWORD size, const void* data, void*) {
  // Only the modem-name parts of the address are stored; other parts are skipped while the
  // enumeration goes on until the table is full.
  if (g_NetModemCount >= NET_MAX_MODEMS) return FALSE;
  if (IsEqualGUID(dataType, DPAID_Modem) && data) {
    CopyPeerText(std::span(static_cast<const std::uint8_t*>(data), size), g_NetModemNames[g_NetModemCount],
                 NET_NAME_TEXT_SIZE);
    ++g_NetModemCount;
  }
  return TRUE;
}

BOOL EnumSessionsCallback(const DPSESSIONDESC2* desc, DWORD*, DWORD flags, void*) {
  // A timed-out status, a null description or a full table ends the listing.
  if ((flags & DPESC_TIMEDOUT) != 0 || !desc) return FALSE;
  if (g_NetSessionCount >= NET_MAX_SESSIONS) return FALSE;
  NetSessionEntry& e = g_NetSessions[g_NetSessionCount++];
  // Only the fixed fields are copied. The name pointer is then aimed at the entry's own copy, so
  // the stored description does not point into the layer's data.
  e.desc = DPSESSIONDESC2{};
  e.desc.dwSize = desc->dwSize;
  e.desc.dwFlags = desc->dwFlags;
  e.desc.guidInstance = desc->guidInstance;
  e.desc.guidApplication = desc->guidApplication;
  e.desc.dwMaxPlayers = desc->dwMaxPlayers;
  e.desc.dwCurrentPlayers = desc->dwCurrentPlayers;
  CopyPeerName(e.name, desc->lpszSessionNameA);
  e.desc.lpszSessionNameA = e.name;
  return TRUE;
}

BOOL EnumPlayersCallback(DPID id, DWORD, const DPNAME* name, DWORD, void*) {
  const char* longName = name ? name->lpszLongNameA : nullptr;
  // The server player is recorded as the server id instead of taking a slot, and the enumeration
  // continues.
  if (IsServerName(longName)) {
    g_NetServerPlayerId = id;
    if (g_NetGame) g_NetGame->serverPlayerId = id;
    return TRUE;
  }
  // Each real player takes slot g_NetPlayerCount, so the slots are filled in order from wherever
  // the count stands.
  if (g_NetPlayerCount >= NET_PLAYER_SLOTS) return FALSE;
  const std::uint8_t slot = g_NetPlayerCount;
  g_PlayersList.entries[slot].netPlayerId = id;
  CopyPeerName(g_NetPlayerNames[slot].shortName, name ? name->lpszShortNameA : nullptr);
  CopyPeerName(g_NetPlayerNames[slot].longName, longName);
  ++g_NetPlayerCount;
  // Stops the enumeration as soon as the last slot has been filled.
  return g_NetPlayerCount < NET_PLAYER_SLOTS;
}

bool IsModemConnection(std::uint8_t index) {
  return index < g_NetConnectionCount && IsEqualGUID(g_NetConnections[index].serviceProvider, DPSPGUID_MODEM);
}

void FillSessionDesc(DPSESSIONDESC2* d) {
  *d = DPSESSIONDESC2{};
  d->dwSize = DPSESSIONDESC2_SIZE;
  d->dwFlags = NET_SESSION_FLAGS;
  d->guidApplication = NET_APPLICATION_GUID;
  d->dwMaxPlayers = NET_MAX_PLAYERS;
}

// Open is called again for as long as it returns DPERR_CONNECTING, with no limit on the tries; any
// other result is returned.
HRESULT OpenRepeated(DPSESSIONDESC2* d, DWORD flags) {
  HRESULT r;
  do {
    r = g_DirectPlay->Open(d, flags);
  } while (r == DPERR_CONNECTING);
  return r;
}

DirectPlayNetGame* g_TheNetworkGame = nullptr;

}  // namespace

DirectPlayNetGame::DirectPlayNetGame() {
  period = 0.2f;
  // Every slot starts with id zero, an empty rider state and all conditions at 1.0.
  for (int k = 0; k < NET_PLAYER_SLOTS; ++k) {
    ResetSnapshotRecord(k, 0);
    ResetFactorsRecord(k, 0);
  }
}

DirectPlayNetGame::~DirectPlayNetGame() {
  ReleaseDirectPlay();
  if (g_DirectPlayLobby) g_DirectPlayLobby->Release();
  g_DirectPlayLobby = nullptr;
}

// A slot outside the range reads as empty (id zero) instead of indexing past the list.
DPID DirectPlayNetGame::SlotId(int slot) {
  return slot >= 0 && slot < NET_PLAYER_SLOTS ? g_PlayersList.entries[slot].netPlayerId : 0;
}

// `first` lets a caller skip slot 0, the local player; id zero is never looked up because it marks
// a free slot.
int DirectPlayNetGame::SlotOf(DPID id, int first) {
  if (id == 0) return -1;
  for (int k = first; k < NET_PLAYER_SLOTS; ++k) {
    if (g_PlayersList.entries[k].netPlayerId == id) return k;
  }
  return -1;
}

// Keeps the global and the member copy of the server id equal; creating, clearing and resetting
// the server player all go through here.
void DirectPlayNetGame::SetServerPlayer(DPID id) {
  g_NetServerPlayerId = id;
  serverPlayerId = id;
}

void DirectPlayNetGame::ResetSnapshotRecord(int slot, DPID id) {
  snapshot.playerIds[slot] = id;
  snapshot.states[slot] = NetRiderStateFields{};
}

void DirectPlayNetGame::ResetFactorsRecord(int slot, DPID id) {
  allFactors.playerIds[slot] = id;
  // Conditions reset to 1.0, not to zero.
  allFactors.values[slot].fill(1.0f);
}

bool DirectPlayNetGame::CreateDirectPlay() {
  if (!NewDirectPlay()) return false;
  g_NetConnectionCount = 0;
  // The connection table is refilled from empty on each call; the result reflects only
  // EnumConnections.
  return g_DirectPlay->EnumConnections(nullptr, EnumConnectionsCallback, nullptr, 0) == DP_OK;
}

bool DirectPlayNetGame::CreateLobby() {
  if (g_DirectPlayLobby) g_DirectPlayLobby->Release();
  g_DirectPlayLobby = nullptr;
  void* out = nullptr;
  if (CoCreateInstance(CLSID_DirectPlayLobby, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlayLobby3A, &out) != DP_OK)
    return false;
  g_DirectPlayLobby = static_cast<IDirectPlayLobby3A*>(out);
  return true;
}

void DirectPlayNetGame::EnumModems() {
  g_NetModemCount = 0;
  IDirectPlay* modem = nullptr;
  // A temporary modem-provider object is made only to read its address, whose modem entries
  // EnumModemCallback copies. Both interfaces are released before returning. The lobby object must
  // already exist, or no names are read.
  if (DirectPlayCreate(&DPSPGUID_MODEM, &modem, nullptr) != DP_OK || !modem) return;
  void* out = nullptr;
  if (modem->QueryInterface(IID_IDirectPlay3A, &out) == DP_OK && out) {
    auto* dp3 = static_cast<IDirectPlay3A*>(out);
    DWORD size = 0;
    if (dp3->GetPlayerAddress(0, nullptr, &size) == DPERR_BUFFERTOOSMALL && size > 0) {
      std::vector<std::uint8_t> buffer(size);
      if (dp3->GetPlayerAddress(0, buffer.data(), &size) == DP_OK && g_DirectPlayLobby) {
        g_DirectPlayLobby->EnumAddress(EnumModemCallback, buffer.data(), size, nullptr);
      }
    }
    dp3->Release();
  }
  modem->Release();
}

void DirectPlayNetGame::SelectConnectionKind(std::uint8_t kind) {
  GUID providers[NET_MAX_CONNECTIONS];
  // Only the first g_NetConnectionCount entries are filled, and only those are passed on.
  for (std::uint8_t i = 0; i < g_NetConnectionCount; ++i) providers[i] = g_NetConnections[i].serviceProvider;
  settings.SelectConnectionKind(kind, std::span<const GUID>(providers, g_NetConnectionCount),
                                std::span<const GUID, 4>(kKindProviders));
}

namespace {

// Each lobby setting's index, its step up and its shown text, in the order
// of the NET_SETTING_ numbers.
struct LobbySetting {
  std::uint8_t NetLobbySettings::*index;
  void (NetLobbySettings::*increment)();
  const char* (NetLobbySettings::*text)() const;
};
// The row order must match the NET_SETTING_ numbers, because StepSetting and GetSettingText index
// the table by them.
constexpr LobbySetting kLobbySettings[NET_SETTING_COUNT] = {
    {&NetLobbySettings::modemIndex, &NetLobbySettings::IncrementModem, &NetLobbySettings::GetModemText},
    {&NetLobbySettings::comPortIndex, &NetLobbySettings::IncrementComPort, &NetLobbySettings::GetComPortText},
    {&NetLobbySettings::baudRateIndex, &NetLobbySettings::IncrementBaudRate, &NetLobbySettings::GetBaudRateText},
    {&NetLobbySettings::parityIndex, &NetLobbySettings::IncrementParity, &NetLobbySettings::GetParityText},
    {&NetLobbySettings::stopBitsIndex, &NetLobbySettings::IncrementStopBits, &NetLobbySettings::GetStopBitsText},
    {&NetLobbySettings::flowControlIndex, &NetLobbySettings::IncrementFlowControl,
     &NetLobbySettings::GetFlowControlText},
};

}  // namespace

void DirectPlayNetGame::StepSetting(std::uint8_t setting, bool up) {
  if (setting >= NET_SETTING_COUNT) return;
  const LobbySetting& s = kLobbySettings[setting];
  // Stepping up is left to the setting's own increment; stepping down decrements the index and
  // stops at zero.
  if (up) {
    (settings.*s.increment)();
  } else if (settings.*s.index > 0) {
    --(settings.*s.index);
  }
}

const char* DirectPlayNetGame::GetSettingText(std::uint8_t setting) {
  // A setting number outside the table shows as empty text.
  return setting < NET_SETTING_COUNT ? (settings.*kLobbySettings[setting].text)() : "";
}

void DirectPlayNetGame::ScrollSessionList(bool forward) {
  // Scrolling forward is bounded by the settings against the session count; scrolling back stops
  // at the first session.
  if (forward) {
    settings.ScrollSessionList(g_NetSessionCount);
  } else if (settings.firstShownSession >= 1) {
    --settings.firstShownSession;
  }
}

const char* DirectPlayNetGame::GetSessionText(std::uint8_t row) {
  char* names[NET_MAX_SESSIONS];
  // The count is clamped so the name table never reads past g_NetSessions.
  const std::uint8_t count = std::min<std::uint8_t>(g_NetSessionCount, NET_MAX_SESSIONS);
  for (std::uint8_t i = 0; i < count; ++i) names[i] = g_NetSessions[i].name;
  return ::GetSessionText(settings, row, std::span<char* const>(names, count));
}

const char* DirectPlayNetGame::ListedSessionName(std::uint8_t session) {
  return session < g_NetSessionCount && session < NET_MAX_SESSIONS ? g_NetSessions[session].name : "";
}

const char* DirectPlayNetGame::GetPlayerText(std::uint8_t slot) {
  char* names[NET_PLAYER_SLOTS];
  for (int k = 0; k < NET_PLAYER_SLOTS; ++k) names[k] = g_NetPlayerNames[k].shortName;
  return ::GetPlayerText(slot, std::span<char* const, NET_PLAYER_SLOTS>(names, NET_PLAYER_SLOTS));
}

bool DirectPlayNetGame::BuildAddress() {
  if (!g_DirectPlayLobby) return false;
  DPCOMPOUNDADDRESSELEMENT e[3] = {};
  DWORD count = 0;
  GUID provider{};
  DPCOMPORTADDRESS port{};
  // With a connection index out of range no elements are added, and the address is built from an
  // empty list.
  if (settings.connectionIndex < g_NetConnectionCount) {
    provider = g_NetConnections[settings.connectionIndex].serviceProvider;
    e[count++] = {DPAID_ServiceProvider, sizeof(GUID), &provider};
    if (IsEqualGUID(provider, DPSPGUID_MODEM)) {
      const char* modem = settings.modemIndex < g_NetModemCount ? g_NetModemNames[settings.modemIndex] : "";
      // String lengths include the terminator; the phone and host texts are measured only up to
      // their field size.
      e[count++] = {DPAID_Modem, static_cast<DWORD>(std::strlen(modem) + 1), modem};
      e[count++] = {DPAID_Phone, static_cast<DWORD>(strnlen(phoneNumber, NET_TEXT_SIZE - 1) + 1), phoneNumber};
    } else if (IsEqualGUID(provider, DPSPGUID_TCPIP)) {
      e[count++] = {DPAID_INet, static_cast<DWORD>(strnlen(hostAddress, NET_TEXT_SIZE - 1) + 1), hostAddress};
    } else if (IsEqualGUID(provider, DPSPGUID_SERIAL)) {
      // The COM port number is the index plus one, so index 0 means port 1.
      port.dwComPort = settings.comPortIndex + 1u;
      port.dwBaudRate = NetBaudRate(settings.baudRateIndex);
      port.dwStopBits = NetStopBitsValue(settings.stopBitsIndex);
      port.dwParity = NetParityValue(settings.parityIndex);
      port.dwFlowControl = NetFlowControlValue(settings.flowControlIndex);
      e[count++] = {DPAID_ComPort, sizeof port, &port};
    } else if (!IsEqualGUID(provider, DPSPGUID_IPX)) {
      count = 0;
    }
  }
  // The texts must end inside their fields before they are handed on.
  phoneNumber[NET_TEXT_SIZE - 1] = '\0';
  hostAddress[NET_TEXT_SIZE - 1] = '\0';
  DWORD size = 0;
  // The first call only asks for the size and the second builds into a buffer of that size; on
  // either failure `address` keeps its previous contents.
  if (g_DirectPlayLobby->CreateCompoundAddress(e, count, nullptr, &size) != DPERR_BUFFERTOOSMALL) return false;
  std::vector<std::uint8_t> built(size);
  if (g_DirectPlayLobby->CreateCompoundAddress(e, count, built.data(), &size) != DP_OK) return false;
  address = std::move(built);
  return true;
}

bool DirectPlayNetGame::InitializeConnection() {
  if (!NewDirectPlay()) return false;
  // A fresh DirectPlay object is made for each attempt and initialised from the address
  // BuildAddress last produced.
  return g_DirectPlay->InitializeConnection(address.data(), 0) == DP_OK;
}

bool DirectPlayNetGame::EnumSessions() {
  if (!g_DirectPlay) return false;
  const bool modem = IsModemConnection(settings.connectionIndex);
  // A modem connection with no phone number lists nothing and still reports success.
  if (modem && phoneNumber[0] == '\0') return true;
  FillSessionDesc(&sessionDesc);
  const DWORD flags = DPENUMSESSIONS_AVAILABLE | DPENUMSESSIONS_ASYNC | DPENUMSESSIONS_RETURNSTATUS;
  HRESULT r;
  do {
    // Each try reports the sessions known so far: start the list afresh.
    g_NetSessionCount = 0;
    r = g_DirectPlay->EnumSessions(&sessionDesc, 0, EnumSessionsCallback, nullptr, flags);
    // For a modem, a pending connection counts as done, so the loop repeats only for other
    // providers.
    if (r == DPERR_CONNECTING && modem) r = DP_OK;
  } while (r == DPERR_CONNECTING);
  if (r != DP_OK) return false;
  // A selection past the end of the new list falls back to the first session.
  if (sessionIndex >= g_NetSessionCount) sessionIndex = 0;
  return true;
}

void DirectPlayNetGame::EnumPlayers(std::uint8_t session, bool current) {
  if (!g_DirectPlay) return;
  // For a listed session, slot 0 keeps this machine's player and slots 1 onward are cleared before
  // the listing. For the current session, players are listed over the slots as they are.
  if (!current) {
    // A listed session's players replace those of the one listed before.
    for (int k = 1; k < NET_PLAYER_SLOTS; ++k) {
      g_PlayersList.entries[k].netPlayerId = 0;
      g_NetPlayerNames[k] = NetPlayerName{};
    }
    if (session >= g_NetSessionCount) return;
    GUID instance = g_NetSessions[session].desc.guidInstance;
    if (IsEqualGUID(instance, GUID{})) return;
    g_DirectPlay->EnumPlayers(&instance, EnumPlayersCallback, nullptr, DPENUMPLAYERS_SESSION);
    return;
  }
  g_DirectPlay->EnumPlayers(nullptr, EnumPlayersCallback, nullptr, 0);
}

bool DirectPlayNetGame::HostSession() {
  if (!g_DirectPlay || sessionName[0] == '\0') return false;
  // The name is cut to its field before it is copied into the description's own buffer.
  sessionName[NET_TEXT_SIZE - 1] = '\0';
  CopyText(sessionDescName, sessionName);
  FillSessionDesc(&sessionDesc);
  sessionDesc.lpszSessionNameA = sessionDescName;
  if (OpenRepeated(&sessionDesc, DPOPEN_CREATE | DPOPEN_RETURNSTATUS) != DP_OK) return false;
  // isHost is set before CreateLocalPlayer, so that call writes the local id into slot 0 of the
  // snapshot and condition records.
  isHost = 1;
  g_PlayersList.RestoreNames();
  CopyName(g_PlayersList.entries[0].name, PLAYER_NAME_SIZE, g_PlayersList.playerName);
  for (PlayerEntry& e : g_PlayersList.entries) {
    e.netPlayerId = 0;
    e.chosenRider = -1;
  }
  // A listing may have filled slots and the count: the new session has
  // this machine alone.
  for (int k = 1; k < NET_PLAYER_SLOTS; ++k) g_NetPlayerNames[k] = NetPlayerName{};
  g_NetPlayerCount = 1;
  // The server player is created before the local one. If either creation fails, the session is
  // closed and the host state and ids are undone.
  if (!CreateServerPlayer() || !CreateLocalPlayer(NET_NEW_PLAYER_NAME)) {
    g_DirectPlay->Close();
    isHost = 0;
    SetServerPlayer(0);
    g_PlayersList.entries[0].netPlayerId = 0;
    return false;
  }
  inSession = 1;
  return true;
}

bool DirectPlayNetGame::JoinSession() {
  if (!g_DirectPlay || sessionIndex >= g_NetSessionCount) return false;
  const NetSessionEntry& listed = g_NetSessions[sessionIndex];
  if (listed.name[0] == '\0') return false;
  CopyText(sessionDescName, listed.name);
  sessionDesc = listed.desc;
  sessionDesc.lpszSessionNameA = sessionDescName;
  if (OpenRepeated(&sessionDesc, DPOPEN_JOIN | DPOPEN_RETURNSTATUS) != DP_OK) return false;
  if (!CreateLocalPlayer(NET_NEW_PLAYER_NAME)) {
    g_DirectPlay->Close();
    return false;
  }
  for (int k = 1; k < NET_PLAYER_SLOTS; ++k) {
    // A guaranteed HELLO goes to each peer slot that is already filled, for example by an earlier
    // player listing.
    if (SlotId(k) != 0) Send(LocalId(), SlotId(k), EncodeNetValue(NET_MSG_HELLO, 0), true);
  }
  inSession = 1;
  return true;
}

void DirectPlayNetGame::FreeSlot(int slot) {
  // A player gone is no longer among those the race's end counts.
  overSlots = static_cast<std::uint8_t>(overSlots & ~(1u << slot));
  CountOut(slot, false);
  PlayerEntry& e = g_PlayersList.entries[slot];
  e.netPlayerId = 0;
  g_PlayersList.Select(static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(slot));
  e.chosenRider = -1;
  // The paired entry PLAYER_SLOTS further on also loses its rider choice.
  g_PlayersList.entries[slot + PLAYER_SLOTS].chosenRider = -1;
  g_NetPlayerNames[slot] = NetPlayerName{};
  slotTexts[slot][0] = '\0';
}

bool DirectPlayNetGame::Leave() {
  if (!inSession || !g_DirectPlay) return true;
  // A DPERR_INVALIDOBJECT from either destroy call stops the leave with nothing reset; other
  // errors are ignored.
  if (g_DirectPlay->DestroyPlayer(LocalId()) == DPERR_INVALIDOBJECT) return false;
  if (isHost) {
    if (g_DirectPlay->DestroyPlayer(g_NetServerPlayerId) == DPERR_INVALIDOBJECT) return false;
    for (int k = 0; k < NET_PLAYER_SLOTS; ++k) {
      ResetSnapshotRecord(k, 0);
      ResetFactorsRecord(k, 0);
    }
    isHost = 0;
  }
  const HRESULT closed = g_DirectPlay->Close();
  // DPERR_NOSESSIONS is accepted as closed.
  if (closed != DP_OK && closed != DPERR_NOSESSIONS) return false;
  for (int k = 0; k < NET_PLAYER_SLOTS; ++k) FreeSlot(k);
  // Rider pointers are cleared up to the rider count, and never past index 19.
  for (std::uint32_t i = 0; i < g_RiderCount && i < 20; ++i) riders[i] = nullptr;
  raceManager = nullptr;
  // The count goes back to 1, this machine alone.
  g_NetPlayerCount = 1;
  SetServerPlayer(0);
  localPlayerId = 0;
  allReady = readyCount = startReceived = introDoneCount = resultsDone = outCount = outSlots = overSlots = 0;
  isHost = migrationHalfSeen = isChampionship = periodTick = inSession = serverChanged = 0;
  lastTimeMs = 0;
  hostPlayerId = 0;
  g_NetChampionship = 0;
  // The host's confirmation and race start were that session's: a session
  // joined later must not go on with them.
  g_NetConfirmed = g_NetRaceStartReceived = 0;
  return true;
}

bool DirectPlayNetGame::SetJoining(bool open) {
  if (!g_DirectPlay || !isHost) return false;
  // The stored description is reused, so only its flags change.
  sessionDesc.dwFlags = open ? NET_SESSION_FLAGS : NET_SESSION_FLAGS_CLOSED;
  return g_DirectPlay->SetSessionDesc(&sessionDesc, 0) == DP_OK;
}

bool DirectPlayNetGame::DisableJoining() { return SetJoining(false); }

bool DirectPlayNetGame::CreateLocalPlayer(const char* name) {
  CopyText(g_NetPlayerNames[0].shortName, name);
  CopyText(g_NetPlayerNames[0].longName, name);
  char shortCopy[NET_NAME_TEXT_SIZE];
  char longCopy[NET_NAME_TEXT_SIZE];
  CopyText(shortCopy, name);
  CopyText(longCopy, name);
  // DPNAME takes non-const strings, so local copies are passed instead of `name`.
  DPNAME n{sizeof(DPNAME), 0, shortCopy, longCopy};
  DPID id = 0;
  if (g_DirectPlay->CreatePlayer(&id, &n, nullptr, nullptr, 0, 0) != DP_OK) return false;
  g_PlayersList.entries[0].netPlayerId = id;
  localPlayerId = id;
  // Only the host keeps the snapshot and condition records, so only the host stamps its own id
  // into slot 0.
  if (isHost) {
    snapshot.playerIds[0] = id;
    allFactors.playerIds[0] = id;
  }
  return true;
}

bool DirectPlayNetGame::CreateServerPlayer() {
  // The same text as NET_SERVER_NAME, in writable arrays as DPNAME requires.
  char shortCopy[] = "##SERVER##";
  char longCopy[] = "##SERVER##";
  DPNAME n{sizeof(DPNAME), 0, shortCopy, longCopy};
  DPID id = 0;
  if (g_DirectPlay->CreatePlayer(&id, &n, nullptr, nullptr, 0, 0) != DP_OK) return false;
  SetServerPlayer(id);
  return true;
}

void DirectPlayNetGame::SetLocalPlayerName(const char* name) {
  CopyText(g_NetPlayerNames[0].shortName, name);
  CopyText(g_NetPlayerNames[0].longName, name);
  if (!g_DirectPlay || LocalId() == 0) return;
  char shortCopy[NET_NAME_TEXT_SIZE];
  char longCopy[NET_NAME_TEXT_SIZE];
  CopyText(shortCopy, name);
  CopyText(longCopy, name);
  DPNAME n{sizeof(DPNAME), 0, shortCopy, longCopy};
  g_DirectPlay->SetPlayerName(LocalId(), &n, DPSET_GUARANTEED);
}

void DirectPlayNetGame::Receive() {
  // Runs before the session check, so state changes are noted even outside a session.
  CaptureFlags();
  if (LocalId() == 0 || !g_DirectPlay) return;
  Pump(LocalId(), false);
  // Only the host drains the server player's queue.
  if (isHost && g_NetServerPlayerId != 0) Pump(g_NetServerPlayerId, true);
}

void DirectPlayNetGame::Pump(DPID player, bool serverQueue) {
  DWORD count = 0;
  if (g_DirectPlay->GetMessageCount(player, &count) != DP_OK) return;
  // At most NET_MAX_MESSAGES_PER_FRAME are taken in one call; the rest wait for the next Receive.
  count = std::min<DWORD>(count, NET_MAX_MESSAGES_PER_FRAME);
  for (DWORD i = 0; i < count; ++i) {
    // A handler may leave the session or lose the object.
    if (!g_DirectPlay || LocalId() == 0) return;
    DPID from = 0;
    DPID to = player;
    DWORD size = 0;
    // A peek with no buffer reports the waiting message's size without removing it from the queue.
    const HRESULT peek = g_DirectPlay->Receive(&from, &to, DPRECEIVE_TOPLAYER | DPRECEIVE_PEEK, nullptr, &size);
    if (peek != DP_OK && peek != DPERR_BUFFERTOOSMALL) return;
    // The buffer grows and never shrinks; its size is the one truth.
    if (peek == DPERR_BUFFERTOOSMALL && size > receiveBuffer.size()) receiveBuffer.resize(size);
    g_NetReceiveBufferSize = static_cast<std::uint32_t>(receiveBuffer.size());
    from = 0;
    to = player;
    // The whole buffer is offered, so the message read after the peek fits.
    size = g_NetReceiveBufferSize;
    // A failed receive skips that message and moves on to the next.
    if (g_DirectPlay->Receive(&from, &to, DPRECEIVE_TOPLAYER, receiveBuffer.data(), &size) != DP_OK) continue;
    // The view never extends past the buffer, even if the reported size is larger.
    const std::span<const std::uint8_t> message(receiveBuffer.data(), std::min<std::size_t>(size, receiveBuffer.size()));
    if (from == DPID_SYSMSG) {
      if (!serverQueue && message.size() >= sizeof(DWORD)) {
        DWORD type = 0;
        std::memcpy(&type, message.data(), sizeof type);
        NetCaptureSystem(type, message.size());
      }
      // Every system message reaches both of the host's queues: the local
      // player's copy is the one handled.
      if (!serverQueue) HandleSystemMessage(message, player);
      continue;
    }
    // A player's own messages are dropped. On the server queue, messages from the local player are
    // dropped too, since the local queue handles them.
    if (from == player) continue;
    if (serverQueue && from == LocalId()) continue;
    NetCaptureMessage(false, from, player, message, false);
    // With capture on, CaptureHandled calls the same handler and notes what it changed.
    if (NetCaptureOn()) {
      CaptureHandled(message, from, player);
    } else {
      HandleGameMessage(message, from, player);
    }
  }
}

void DirectPlayNetGame::HandleSystemMessage(std::span<const std::uint8_t> message, DPID) {
  if (message.size() < sizeof(DWORD)) return;
  DWORD type = 0;
  std::memcpy(&type, message.data(), sizeof type);
  switch (type) {
    case DPSYS_CREATEPLAYERORGROUP: {
      // A message shorter than the layer's structure is ignored; the structure is copied out
      // instead of read in place.
      if (message.size() < sizeof(DPMSG_CREATEPLAYERORGROUP)) return;
      DPMSG_CREATEPLAYERORGROUP m;
      std::memcpy(&m, message.data(), sizeof m);
      PlayerCreated(m.dpId, m.dpnName.lpszShortNameA, m.dpnName.lpszLongNameA);
      break;
    }
    case DPSYS_DESTROYPLAYERORGROUP: {
      if (message.size() < sizeof(DPMSG_DESTROYPLAYERORGROUP)) return;
      DPMSG_DESTROYPLAYERORGROUP m;
      std::memcpy(&m, message.data(), sizeof m);
      PlayerDestroyed(m.dpId, m.dpnName.lpszLongNameA);
      break;
    }
    case DPSYS_HOST: HostMigrated(); break;
    case DPSYS_SESSIONLOST: g_NetSessionLost = 1; break;
    default: break;
  }
}

void DirectPlayNetGame::PlayerCreated(DPID id, const char* shortName, const char* longName) {
  // The server player, the local player and id zero get no greeting and no slot.
  if (IsServerName(longName) || id == LocalId() || id == 0) return;
  Send(LocalId(), id, EncodeNetValue(NET_MSG_HELLO, 0), true);
  // The host also sends a newcomer the race setup and one player info for each filled slot that
  // has a chosen rider.
  if (isHost) {
    SendRaceSetup(id);
    for (int k = 0; k < NET_PLAYER_SLOTS; ++k) {
      const PlayerEntry& e = g_PlayersList.entries[k];
      if (e.netPlayerId != 0 && e.chosenRider != -1)
        SendPlayerInfoTo(false, e.netPlayerId, e.name, id, e.riderNumber);
    }
  }
  // A peer already in a slot, for example from a player listing, is not added a second time.
  if (SlotOf(id, 1) >= 0) return;
  int slot = -1;
  for (int k = 1; k < NET_PLAYER_SLOTS && slot < 0; ++k) {
    if (SlotId(k) == 0) slot = k;
  }
  if (slot < 0) return;
  g_PlayersList.entries[slot].netPlayerId = id;
  CopyPeerName(g_NetPlayerNames[slot].shortName, shortName);
  CopyPeerName(g_NetPlayerNames[slot].longName, longName);
  if (isHost) {
    ResetSnapshotRecord(slot, id);
    ResetFactorsRecord(slot, id);
  }
  // A player joining partway through a championship starts with zero points. Both noScore entries
  // of each event already run are set, within the array's size.
  if (isChampionship) {
    g_PlayersList.entries[slot].points = 0;
    const int current = std::max<int>(g_Championship.current, 0);
    for (int r = 0; r < current; ++r) {
      const std::size_t at = static_cast<std::size_t>(r) * 2;
      if (at + 1 < g_Championship.noScore[slot].size()) {
        g_Championship.noScore[slot][at] = 1;
        g_Championship.noScore[slot][at + 1] = 1;
      }
    }
  }
  // The count stops at the number of slots.
  if (g_NetPlayerCount < NET_PLAYER_SLOTS) ++g_NetPlayerCount;
}

void DirectPlayNetGame::PlayerDestroyed(DPID id, const char* longName) {
  // Every slot is searched, slot 0 included.
  const int slot = SlotOf(id);
  if (slot >= 0) {
    FreeSlot(slot);
    if (isHost) {
      ResetSnapshotRecord(slot, 0);
      ResetFactorsRecord(slot, 0);
    }
    // The count never drops below 1.
    if (g_NetPlayerCount > 1) --g_NetPlayerCount;
    if (g_SceneNumber == 16) FrontEndCommand(CMD_NET_SHOW_PLAYERS, 1, 0, "NULL");
    FrontEndCommand(CMD_NET_PLAYER_COUNT, 0, 0, "NULL");
  }
  // A server player's destruction goes on to the migration logic after any slot cleanup, whether
  // or not it held a slot.
  if (IsServerName(longName)) ServerPlayerDestroyed(id);
}

void DirectPlayNetGame::RegisterRider(Rider* rider, std::uint8_t kind) { Register(rider, kind); }

// Kind 1 sets the local rider in slot 0. Kind 2 takes the first empty index from 1 up to the rider
// count, capped at 19. Any other kind, or no free index, shows an error box and returns false.
bool DirectPlayNetGame::Register(Rider* rider, std::uint8_t kind) {
  if (kind == 1) {
    riders[0] = rider;
    return true;
  }
  if (kind == 2) {
    for (std::uint32_t i = 1; i < g_RiderCount && i < 20; ++i) {
      if (!riders[i]) {
        riders[i] = rider;
        return true;
      }
    }
    ShowMessageBox("Error: internal error 14:3521.", MESSAGE_BOX_CAPTION, MESSAGE_BOX_ERROR);
    return false;
  }
  ShowMessageBox("Error: internal error 14:3530.", MESSAGE_BOX_CAPTION, MESSAGE_BOX_ERROR);
  return false;
}

DirectPlayNetGame* TheNetworkGame() { return g_TheNetworkGame; }

namespace {
// Holds the one network game object between the construct and destroy callbacks below.
ProgramStorage<DirectPlayNetGame> netGameStorage;
}  // namespace

void InstallNetworkGame() {
  SetProgramObject(PROGRAM_OBJECT_NET_GAME, {"g_NetGame",
                                             [] {
                                               netGameStorage.Construct();
                                               g_TheNetworkGame = &netGameStorage.object();
                                               // Without the objects the lobby fails its
                                               // calls and shows its own dialogs.
                                               if (g_TheNetworkGame->CreateDirectPlay() &&
                                                   g_TheNetworkGame->CreateLobby()) {
                                                 g_TheNetworkGame->EnumModems();
                                               }
                                               InstallNetGame(g_TheNetworkGame);
                                             },
                                             [] {
                                               // The object is unhooked from the game before it is
                                               // destroyed, so nothing reaches it once it is gone.
                                               InstallNetGame(nullptr);
                                               g_TheNetworkGame = nullptr;
                                               netGameStorage.Destroy();
                                             }});
}
