#include "db/schema.h"

namespace didedudu {

// Declared types as the data was made for: varchar columns compare as text,
// smallint and int columns as numbers, so a player's "ac > 5" compares numbers.
const char kSchemaSql[] =
    "CREATE TABLE eq (\n"
    "  name varchar(255) NOT NULL DEFAULT '',\n"
    "  damage varchar(255) DEFAULT NULL,\n"
    "  dam smallint(6) DEFAULT NULL,\n"
    "  hit smallint(6) DEFAULT NULL,\n"
    "  armor smallint(6) DEFAULT NULL,\n"
    "  ac smallint(6) DEFAULT NULL,\n"
    "  kind varchar(255) NOT NULL DEFAULT '',\n"
    "  wear varchar(255) NOT NULL DEFAULT '',\n"
    "  weight smallint(6) NOT NULL DEFAULT '0',\n"
    "  value int(11) NOT NULL DEFAULT '0',\n"
    "  hp smallint(6) DEFAULT NULL,\n"
    "  mana smallint(6) DEFAULT NULL,\n"
    "  age smallint(6) DEFAULT NULL,\n"
    "  str smallint(6) DEFAULT NULL,\n"
    "  con smallint(6) DEFAULT NULL,\n"
    "  wis smallint(6) DEFAULT NULL,\n"
    "  int smallint(6) DEFAULT NULL,\n"
    "  cha smallint(6) DEFAULT NULL,\n"
    "  dex smallint(6) DEFAULT NULL,\n"
    "  pearth smallint(6) DEFAULT NULL,\n"
    "  pair smallint(6) DEFAULT NULL,\n"
    "  pfire smallint(6) DEFAULT NULL,\n"
    "  pwater smallint(6) DEFAULT NULL,\n"
    "  pspirit smallint(6) DEFAULT NULL,\n"
    "  mearth smallint(6) DEFAULT NULL,\n"
    "  mair smallint(6) DEFAULT NULL,\n"
    "  mfire smallint(6) DEFAULT NULL,\n"
    "  mwater smallint(6) DEFAULT NULL,\n"
    "  mspirit smallint(6) DEFAULT NULL,\n"
    "  moves smallint(6) DEFAULT NULL,\n"
    "  charges smallint(6) DEFAULT NULL,\n"
    "  castlevel smallint(6) DEFAULT NULL,\n"
    "  affects varchar(255) DEFAULT NULL,\n"
    "  spells varchar(255) NOT NULL DEFAULT '',\n"
    "  perc_cast smallint(6) DEFAULT NULL,\n"
    "  antialignment varchar(255) NOT NULL DEFAULT '',\n"
    "  flags varchar(255) DEFAULT NULL,\n"
    "  anticlass varchar(255) NOT NULL DEFAULT '',\n"
    "  PRIMARY KEY (name)\n"
    ");\n"
    "CREATE TABLE pops (\n"
    "  who varchar(255) NOT NULL DEFAULT '',\n"
    "  what varchar(255) NOT NULL DEFAULT '',\n"
    "  PRIMARY KEY (who, what)\n"
    ");\n"
    "CREATE TABLE namemap (\n"
    "  shortname varchar(255) NOT NULL DEFAULT '',\n"
    "  longname varchar(255) NOT NULL DEFAULT '',\n"
    "  PRIMARY KEY (shortname, longname)\n"
    ");\n";

const char* const kEqColumnNames[kEqColumnCount] = {
    "name",    "damage",    "dam",     "hit",    "armor",     "ac",
    "kind",    "wear",      "weight",  "value",  "hp",        "mana",
    "age",     "str",       "con",     "wis",    "int",       "cha",
    "dex",     "pearth",    "pair",    "pfire",  "pwater",    "pspirit",
    "mearth",  "mair",      "mfire",   "mwater", "mspirit",   "moves",
    "charges", "castlevel", "affects", "spells", "perc_cast", "antialignment",
    "flags",   "anticlass",
};

const bool kEqColumnNotNull[kEqColumnCount] = {
    true,   // name
    false,  // damage
    false,  // dam
    false,  // hit
    false,  // armor
    false,  // ac
    true,   // kind
    true,   // wear
    true,   // weight
    true,   // value
    false,  // hp
    false,  // mana
    false,  // age
    false,  // str
    false,  // con
    false,  // wis
    false,  // int
    false,  // cha
    false,  // dex
    false,  // pearth
    false,  // pair
    false,  // pfire
    false,  // pwater
    false,  // pspirit
    false,  // mearth
    false,  // mair
    false,  // mfire
    false,  // mwater
    false,  // mspirit
    false,  // moves
    false,  // charges
    false,  // castlevel
    false,  // affects
    true,   // spells
    false,  // perc_cast
    true,   // antialignment
    false,  // flags
    true,   // anticlass
};

}  // namespace didedudu
