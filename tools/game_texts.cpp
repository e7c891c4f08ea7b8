/*
 * Builds the game's text strings for one language from fixed tables, writing into a caller-owned
 * vector of strings indexed by text id. AddGameTexts writes the multilingual menu, dialog,
 * save-screen, race and lobby table through PutTexts, then the lobby strings that read the same in
 * every language through PutText. AddCreditTexts separately writes the credit lines into their own
 * block of ids from CREDITS_FIRST_TEXT on. Language indices 0 to 7 select a column in each table.
 * AddCreditTexts maps any other index to column 0 and only ever grows the vector.
 */
#include "tools/game_texts.h"

#include "tools/language_texts.h"
#include "tools/race_samples.h"
#include "tools/scene_samples.h"

namespace kelvdata {

namespace {

// Each entry pairs a text id with eight strings, one per language column; entry 1's row, which
// names each language in its own tongue, shows the column order. Ids mix plain numbers with TEXT_
// constants, so keep every id distinct, both here and from kNeutral's ids. The lobby's ids are
// split across the two tables: 995 and 1000 to 1004 are here, while 996 to 999 and 1005 to 1008
// are in kNeutral.
const LanguageText kTexts[] = {
    {0, {"Kelvarro", "Kelvarro", "Kelvarro", "Kelvarro", "Kelvarro", "Kelvarro", "Kelvarro", "Kelvarro"}},
    {1, {"English", "Italiano", "Espanol", "Portugues", "Nederlands", "Francais", "Deutsch", "Русский"}},
    // The main menu.
    {2, {"Single race", "Gara singola", "Carrera individual", "Corrida individual", "Losse race", "Course simple",
         "Einzelrennen", "Одиночная гонка"}},
    {3, {"Championship", "Campionato", "Campeonato", "Campeonato", "Kampioenschap", "Championnat", "Meisterschaft",
         "Чемпионат"}},
    {4, {"Multiplayer", "Multigiocatore", "Multijugador", "Multijogador", "Multiplayer", "Multijoueur", "Mehrspieler",
         "Сетевая игра"}},
    {5, {"Options", "Opzioni", "Opciones", "Opcoes", "Opties", "Options", "Optionen", "Настройки"}},
    {6, {"Quit", "Esci", "Salir", "Sair", "Stoppen", "Quitter", "Beenden", "Выход"}},
    {39, {"SYNTHETIC DATA SET", "DATI SINTETICI", "DATOS SINTETICOS", "DADOS SINTETICOS", "SYNTHETISCHE DATA",
          "DONNEES SYNTHETIQUES", "SYNTHETISCHE DATEN", "СИНТЕТИЧЕСКИЕ ДАННЫЕ"}},
    // The screens' buttons and the question boxes.
    {TEXT_BACK, {"BACK", "INDIETRO", "VOLVER", "VOLTAR", "TERUG", "RETOUR", "ZURUECK", "НАЗАД"}},
    {TEXT_YES, {"YES", "SI", "SI", "SIM", "JA", "OUI", "JA", "ДА"}},
    {TEXT_NO, {"NO", "NO", "NO", "NAO", "NEE", "NON", "NEIN", "НЕТ"}},
    {TEXT_SURE, {"ARE YOU SURE?", "SEI SICURO?", "ESTAS SEGURO?", "TEM CERTEZA?", "WEET JE HET ZEKER?",
                 "ETES-VOUS SUR?", "BIST DU SICHER?", "ВЫ УВЕРЕНЫ?"}},
    {TEXT_OK, {"OK", "OK", "OK", "OK", "OK", "OK", "OK", "ОК"}},
    {TEXT_LONGER_RACES, {"LONGER RACES", "GARE LUNGHE", "CARRERAS LARGAS", "CORRIDAS LONGAS", "LANGERE RACES",
                         "COURSES LONGUES", "LANGE RENNEN", "ДЛИННЫЕ ГОНКИ"}},
    // The save and load screens.
    {TEXT_SAVE, {"SAVE", "SALVA", "GUARDAR", "GRAVAR", "OPSLAAN", "SAUVER", "SPEICHERN", "СОХРАНИТЬ"}},
    {TEXT_LOAD, {"Load", "Carica", "Cargar", "Carregar", "Laden", "Charger", "Laden", "Загрузить"}},
    {TEXT_LOAD_GAME, {"LOAD", "CARICA", "CARGAR", "CARREGAR", "LADEN", "CHARGER", "LADEN", "ЗАГРУЗИТЬ"}},
    {TEXT_GAME_NOT_LOADED,
     {"THE GAME COULD NOT BE LOADED", "IMPOSSIBILE CARICARE LA PARTITA", "NO SE PUDO CARGAR LA PARTIDA",
      "NAO FOI POSSIVEL CARREGAR O JOGO", "HET SPEL KON NIET WORDEN GELADEN", "LA PARTIE N'A PAS PU ETRE CHARGEE",
      "DAS SPIEL KONNTE NICHT GELADEN WERDEN", "НЕ УДАЛОСЬ ЗАГРУЗИТЬ ИГРУ"}},
    {TEXT_GAME_NOT_SAVED,
     {"THE GAME COULD NOT BE SAVED", "IMPOSSIBILE SALVARE LA PARTITA", "NO SE PUDO GUARDAR LA PARTIDA",
      "NAO FOI POSSIVEL GRAVAR O JOGO", "HET SPEL KON NIET WORDEN OPGESLAGEN", "LA PARTIE N'A PAS PU ETRE SAUVEE",
      "DAS SPIEL KONNTE NICHT GESPEICHERT WERDEN", "НЕ УДАЛОСЬ СОХРАНИТЬ ИГРУ"}},
    {TEXT_SLOT + 0, {"SLOT 1", "SLOT 1", "RANURA 1", "POSICAO 1", "PLAATS 1", "PARTIE 1", "PLATZ 1", "ЯЧЕЙКА 1"}},
    {TEXT_SLOT + 1, {"SLOT 2", "SLOT 2", "RANURA 2", "POSICAO 2", "PLAATS 2", "PARTIE 2", "PLATZ 2", "ЯЧЕЙКА 2"}},
    {TEXT_SLOT + 2, {"SLOT 3", "SLOT 3", "RANURA 3", "POSICAO 3", "PLAATS 3", "PARTIE 3", "PLATZ 3", "ЯЧЕЙКА 3"}},
    {TEXT_SLOT + 3, {"SLOT 4", "SLOT 4", "RANURA 4", "POSICAO 4", "PLAATS 4", "PARTIE 4", "PLATZ 4", "ЯЧЕЙКА 4"}},
    {TEXT_EMPTY_SLOT, {"EMPTY", "VUOTO", "VACIO", "VAZIO", "LEEG", "VIDE", "LEER", "ПУСТО"}},
    // The race's dialogs.
    {TEXT_RACE_RETIRE, {"RETIRE", "RITIRATI", "RETIRARSE", "DESISTIR", "OPGEVEN", "ABANDONNER", "AUFGEBEN",
                        "СОЙТИ С ДИСТАНЦИИ"}},
    {TEXT_RACE_END_SESSION, {"END SESSION", "FINE SESSIONE", "TERMINAR SESION", "TERMINAR SESSAO",
                             "SESSIE BEEINDIGEN", "FINIR LA SEANCE", "SITZUNG BEENDEN", "ЗАВЕРШИТЬ СЕССИЮ"}},
    {TEXT_RACE_RESTART, {"RESTART", "RICOMINCIA", "REINICIAR", "RECOMECAR", "OPNIEUW", "RECOMMENCER", "NEUSTART",
                         "ЗАНОВО"}},
    {TEXT_RACE_GARAGE, {"GARAGE", "GARAGE", "TALLER", "OFICINA", "GARAGE", "GARAGE", "WERKSTATT", "ГАРАЖ"}},
    {TEXT_RACE_REPLAY_OFF, {"REPLAY: OFF", "REPLAY: NO", "REPETICION: NO", "REPLAY: NAO", "HERHALING: UIT",
                            "RALENTI: NON", "WIEDERHOLUNG: AUS", "ПОВТОР: ВЫКЛ"}},
    {TEXT_RACE_REPLAY_ON, {"REPLAY: ON", "REPLAY: SI", "REPETICION: SI", "REPLAY: SIM", "HERHALING: AAN",
                           "RALENTI: OUI", "WIEDERHOLUNG: AN", "ПОВТОР: ВКЛ"}},
    {TEXT_RACE_FEEDBACK_OFF, {"FORCE FEEDBACK: OFF", "FORCE FEEDBACK: NO", "FORCE FEEDBACK: NO",
                              "FORCE FEEDBACK: NAO", "FORCE FEEDBACK: UIT", "RETOUR DE FORCE: NON",
                              "FORCE FEEDBACK: AUS", "ОТДАЧА: ВЫКЛ"}},
    {TEXT_RACE_FEEDBACK_ON, {"FORCE FEEDBACK: ON", "FORCE FEEDBACK: SI", "FORCE FEEDBACK: SI", "FORCE FEEDBACK: SIM",
                             "FORCE FEEDBACK: AAN", "RETOUR DE FORCE: OUI", "FORCE FEEDBACK: AN", "ОТДАЧА: ВКЛ"}},
    {TEXT_RACE_MUSIC, {"MUSIC", "MUSICA", "MUSICA", "MUSICA", "MUZIEK", "MUSIQUE", "MUSIK", "МУЗЫКА"}},
    {TEXT_RACE_EFFECTS, {"EFFECTS", "EFFETTI", "EFECTOS", "EFEITOS", "EFFECTEN", "EFFETS", "EFFEKTE", "ЭФФЕКТЫ"}},
    {TEXT_RACE_PAUSED, {"PAUSED", "PAUSA", "PAUSA", "PAUSA", "PAUZE", "PAUSE", "PAUSE", "ПАУЗА"}},
    {TEXT_RACE_CONTINUE_REPLAY, {"CONTINUE THE REPLAY", "CONTINUA IL REPLAY", "SEGUIR LA REPETICION",
                                 "CONTINUAR O REPLAY", "HERHALING VERVOLGEN", "REPRENDRE LE RALENTI",
                                 "WIEDERHOLUNG FORTSETZEN", "ПРОДОЛЖИТЬ ПОВТОР"}},
    {TEXT_RACE_END_REPLAY, {"END THE REPLAY", "TERMINA IL REPLAY", "TERMINAR LA REPETICION", "TERMINAR O REPLAY",
                            "HERHALING STOPPEN", "ARRETER LE RALENTI", "WIEDERHOLUNG BEENDEN",
                            "ЗАКОНЧИТЬ ПОВТОР"}},
    {TEXT_RACE_WAITING, {"WAITING FOR THE OTHER PLAYERS", "IN ATTESA DEGLI ALTRI GIOCATORI",
                         "ESPERANDO A LOS DEMAS JUGADORES", "AGUARDANDO OS OUTROS JOGADORES",
                         "WACHTEN OP DE ANDERE SPELERS", "ATTENTE DES AUTRES JOUEURS",
                         "WARTEN AUF DIE ANDEREN SPIELER", "ОЖИДАНИЕ ДРУГИХ ИГРОКОВ"}},
    {TEXT_RACE_RESULT, {"RESULT ACCEPTED", "RISULTATO ACCETTATO", "RESULTADO ACEPTADO", "RESULTADO ACEITE",
                        "UITSLAG AANVAARD", "RESULTAT ACCEPTE", "ERGEBNIS ANGENOMMEN", "РЕЗУЛЬТАТ ПРИНЯТ"}},
    {TEXT_RACE_TO_GARAGE, {"TO THE GARAGE", "AL GARAGE", "AL TALLER", "PARA A OFICINA", "NAAR DE GARAGE",
                           "AU GARAGE", "IN DIE WERKSTATT", "В ГАРАЖ"}},
    {TEXT_RACE_RESTARTING, {"RESTARTING", "SI RICOMINCIA", "REINICIANDO", "A RECOMECAR", "HERSTARTEN",
                            "REDEMARRAGE", "NEUSTART", "ПЕРЕЗАПУСК"}},
    // The network lobby's settings: no modem, the parities and the first
    // flow control.
    {995, {"NO MODEM", "NESSUN MODEM", "NINGUN MODEM", "NENHUM MODEM", "GEEN MODEM", "AUCUN MODEM", "KEIN MODEM",
           "НЕТ МОДЕМА"}},
    {1000, {"NONE", "NESSUNA", "NINGUNA", "NENHUMA", "GEEN", "AUCUNE", "KEINE", "НЕТ"}},
    {1001, {"ODD", "DISPARI", "IMPAR", "IMPAR", "ONEVEN", "IMPAIRE", "UNGERADE", "НЕЧЁТ"}},
    {1002, {"EVEN", "PARI", "PAR", "PAR", "EVEN", "PAIRE", "GERADE", "ЧЁТ"}},
    {1003, {"MARK", "MARK", "MARCA", "MARCA", "MARK", "MARQUE", "MARKE", "МАРКЕР"}},
    {1004, {"NONE", "NESSUNA", "NINGUNA", "NENHUMA", "GEEN", "AUCUNE", "KEINE", "НЕТ"}},
};

// The credits' 53 lines, in the order the credits screen shows them from
// game text CREDITS_FIRST_TEXT on. Headings in the language, names as they
// are (one text for every language); blank lines are spacing.
struct CreditLine {
  // Aggregate initialisation sets every column not listed to a null pointer. A one-string line,
  // such as a name, therefore has text[0] set and text[1] to text[7] null, and AddCreditTexts
  // reads a null column as "use text[0]". An empty string is not null, so a blank line stays blank
  // in every language.
  const char* text[8];
};

// Sized by CREDITS_LINES, so the table and the block AddCreditTexts writes have the same length.
// Row i lands at text id CREDITS_FIRST_TEXT + i, so moving a row moves it on the credits screen.
// Headings give all eight columns and names give one.
const CreditLine kCredits[CREDITS_LINES] = {
    {{"KELVARRO"}},
    {{"A SYNTHETIC DATA SET", "DATI SINTETICI", "DATOS SINTETICOS", "DADOS SINTETICOS", "SYNTHETISCHE DATA",
      "DONNEES SYNTHETIQUES", "SYNTHETISCHE DATEN", "СИНТЕТИЧЕСКИЕ ДАННЫЕ"}},
    {{"BUILT BY KELVDATA", "CREATI DA KELVDATA", "CREADO CON KELVDATA", "CRIADO COM KELVDATA", "GEMAAKT MET KELVDATA",
      "CREE PAR KELVDATA", "ERSTELLT MIT KELVDATA", "СОЗДАН ПРОГРАММОЙ KELVDATA"}},
    {{"GAME DESIGN", "PROGETTO DEL GIOCO", "DISENO DEL JUEGO", "DESENHO DO JOGO", "SPELONTWERP", "CONCEPTION",
      "SPIELDESIGN", "ДИЗАЙН ИГРЫ"}},
    {{"ORSOLYA BRENNICK"}},
    {{"PROGRAMMING", "PROGRAMMAZIONE", "PROGRAMACION", "PROGRAMACAO", "PROGRAMMERING", "PROGRAMMATION",
      "PROGRAMMIERUNG", "ПРОГРАММИРОВАНИЕ"}},
    {{"TAMSIN OKAFOR"}},
    {{"JURI VALDMANN"}},
    {{"PIETER SLOANE"}},
    {{"RIDER PHYSICS", "FISICA DEI PILOTI", "FISICA DE LOS PILOTOS", "FISICA DOS PILOTOS", "RIJDERFYSICA",
      "PHYSIQUE DES PILOTES", "FAHRERPHYSIK", "ФИЗИКА ГОНЩИКОВ"}},
    {{"AMADOU KESSLER"}},
    {{"COURSES", "PISTE", "PISTAS", "PISTAS", "BANEN", "CIRCUITS", "STRECKEN", "ТРАССЫ"}},
    {{"HELKA MARSDEN"}},
    {{"RUBEN ACHTERBERG"}},
    {{"ARTWORK", "GRAFICA", "GRAFICOS", "GRAFICOS", "VORMGEVING", "GRAPHISMES", "GRAFIK", "ГРАФИКА"}},
    {{"SIOBHAN TREW"}},
    {{"RIDERS AND BIKES", "PILOTI E MOTO", "PILOTOS Y MOTOS", "PILOTOS E MOTOS", "RIJDERS EN MOTOREN",
      "PILOTES ET MOTOS", "FAHRER UND MOTORRAEDER", "ГОНЩИКИ И МОТОЦИКЛЫ"}},
    {{"MATEO LINDQVIST"}},
    {{"MENUS", "MENU", "MENUS", "MENUS", "MENU'S", "MENUS", "MENUES", "МЕНЮ"}},
    {{"YARA POLLOCK"}},
    {{"SOUND", "SONORO", "SONIDO", "SOM", "GELUID", "SON", "TON", "ЗВУК"}},
    {{"DESMOND FAIRWEATHER"}},
    {{"MUSIC", "MUSICA", "MUSICA", "MUSICA", "MUZIEK", "MUSIQUE", "MUSIK", "МУЗЫКА"}},
    {{"CALLUM IRVINE"}},
    {{"NOOR HADDAD"}},
    {{"LIESL VANDORP"}},
    {{""}},
    {{"NETWORK GAME", "GIOCO IN RETE", "JUEGO EN RED", "JOGO EM REDE", "NETWERKSPEL", "JEU EN RESEAU",
      "NETZWERKSPIEL", "СЕТЕВАЯ ИГРА"}},
    {{"KOFI ANSAH"}},
    {{"MAREK ZELENY"}},
    {{"TESTING", "COLLAUDO", "PRUEBAS", "TESTES", "TESTEN", "TESTS", "TESTS", "ТЕСТИРОВАНИЕ"}},
    {{"ISABEL FONTAINE"}},
    {{"TRANSLATIONS", "TRADUZIONI", "TRADUCCIONES", "TRADUCOES", "VERTALINGEN", "TRADUCTIONS", "UEBERSETZUNGEN",
      "ПЕРЕВОДЫ"}},
    {{"ILONA VARGA"}},
    {{"PRODUCTION", "PRODUZIONE", "PRODUCCION", "PRODUCAO", "PRODUCTIE", "PRODUCTION", "PRODUKTION", "ПРОДЮСЕРЫ"}},
    {{"GRETA HALVORSEN"}},
    {{"OWEN TREMAYNE"}},
    {{"SPECIAL THANKS", "RINGRAZIAMENTI", "AGRADECIMIENTOS", "AGRADECIMENTOS", "MET DANK AAN", "REMERCIEMENTS",
      "BESONDERER DANK", "ОСОБАЯ БЛАГОДАРНОСТЬ"}},
    {{"TO THE RIDERS", "AI PILOTI", "A LOS PILOTOS", "AOS PILOTOS", "AAN DE RIJDERS", "AUX PILOTES", "DEN FAHRERN",
      "ГОНЩИКАМ"}},
    {{"OF THE PLAYERS LISTS", "DELLE LISTE", "DE LAS LISTAS", "DAS LISTAS", "VAN DE LIJSTEN", "DES LISTES",
      "DER LISTEN", "ИЗ СПИСКОВ"}},
    {{"TO THE COURSES", "ALLE PISTE", "A LAS PISTAS", "AS PISTAS", "AAN DE BANEN", "AUX CIRCUITS", "DEN STRECKEN",
      "ТРАССАМ"}},
    {{"ALDER, BRACKEN, MIRE"}},
    {{"TO THE MARSHALS", "AI COMMISSARI", "A LOS COMISARIOS", "AOS COMISSARIOS", "AAN DE MARSHALS",
      "AUX COMMISSAIRES", "DEN STRECKENPOSTEN", "МАРШАЛАМ"}},
    {{"AND THEIR FLAGS", "E LE LORO BANDIERE", "Y SUS BANDERAS", "E AS SUAS BANDEIRAS", "EN HUN VLAGGEN",
      "ET LEURS DRAPEAUX", "UND IHREN FLAGGEN", "И ИХ ФЛАГАМ"}},
    {{"TO EVERY TEST", "A OGNI PROVA", "A CADA PRUEBA", "A CADA TESTE", "AAN ELKE TEST", "A CHAQUE TEST",
      "JEDEM TEST", "КАЖДОМУ ТЕСТУ"}},
    {{"THAT FAILED", "FALLITA", "FALLIDA", "FALHADO", "DIE FAALDE", "ECHOUE", "DER FEHLSCHLUG", "С ОШИБКОЙ"}},
    {{"TO OUR FAMILIES", "ALLE NOSTRE FAMIGLIE", "A NUESTRAS FAMILIAS", "AS NOSSAS FAMILIAS", "AAN ONZE FAMILIES",
      "A NOS FAMILLES", "UNSEREN FAMILIEN", "НАШИМ СЕМЬЯМ"}},
    {{"FOR THEIR PATIENCE", "PER LA PAZIENZA", "POR SU PACIENCIA", "PELA PACIENCIA", "VOOR HUN GEDULD",
      "POUR LEUR PATIENCE", "FUER IHRE GEDULD", "ЗА ТЕРПЕНИЕ"}},
    {{"OSTRELMONT"}},
    {{"PUBLISHED BY", "PUBBLICATO DA", "PUBLICADO POR", "PUBLICADO POR", "UITGEGEVEN DOOR", "EDITE PAR",
      "VEROEFFENTLICHT VON", "ИЗДАТЕЛЬ"}},
    {{"OSTRELMONT"}},
    {{"THANK YOU FOR PLAYING", "GRAZIE PER AVER GIOCATO", "GRACIAS POR JUGAR", "OBRIGADO POR JOGAR",
      "BEDANKT VOOR HET SPELEN", "MERCI D'AVOIR JOUE", "DANKE FUERS SPIELEN", "СПАСИБО ЗА ИГРУ"}},
    {{""}},
};

// The lobby's texts that read the same in every language.
const std::pair<int, const char*> kNeutral[] = {{996, "COM1"}, {997, "COM2"}, {998, "COM3"}, {999, "COM4"},
                                                {1005, "XON/XOFF"}, {1006, "DTR"}, {1007, "RTS"}, {1008, "RTS/DTR"}};

}  // namespace

// Writes this language's game texts: the multilingual table first, then the language-neutral lobby
// strings. The credit lines are not written here; AddCreditTexts fills them.
void AddGameTexts(int language, std::vector<std::string>* texts) {
  // The language index goes to PutTexts unchanged; unlike AddCreditTexts, this function does no
  // range check of its own.
  PutTexts(kTexts, language, texts);
  // Each neutral pair is written under its id with the same string whatever the language; for
  // example, id 996 gets "COM1" for every language index. These ids sit between the lobby ids of
  // kTexts without overlapping them.
  for (const auto& [id, text] : kNeutral) PutText(id, text, texts);
}

// Fills the credit block for one language. Only ids CREDITS_FIRST_TEXT to CREDITS_FIRST_TEXT +
// CREDITS_LINES - 1 are written; entries before and after the block keep what they held.
void AddCreditTexts(int language, std::vector<std::string>* texts) {
  // Any index outside 0 to 7, negative or too large, selects column 0. Language 9, for example,
  // gets the first column's headings rather than indexing past the eight-pointer array.
  const int l = language < 0 || language > 7 ? 0 : language;
  // The vector grows only when it is too short to hold the whole block. A longer vector keeps its
  // size, so entries stored beyond the block survive.
  if (texts->size() < static_cast<std::size_t>(CREDITS_FIRST_TEXT + CREDITS_LINES)) {
    // New slots start as empty strings, including any gap below CREDITS_FIRST_TEXT that nothing
    // else has filled.
    texts->resize(static_cast<std::size_t>(CREDITS_FIRST_TEXT + CREDITS_LINES));
  }
  // Row i of kCredits becomes text id CREDITS_FIRST_TEXT + i, keeping the table's order on screen.
  for (int i = 0; i < CREDITS_LINES; ++i) {
    // A null column means the line has one string for all languages. For language 3 on a name
    // line, text[3] is null, so text[0] is written. On a heading line text[3] is set, so its own
    // translation is written.
    const CreditLine& c = kCredits[i];
    (*texts)[static_cast<std::size_t>(CREDITS_FIRST_TEXT + i)] = c.text[l] ? c.text[l] : c.text[0];
  }
}

}  // namespace kelvdata
