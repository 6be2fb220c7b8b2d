#!/usr/bin/env node
// Writes data/cities.sql, the source text of the cities catalog (CITIES.MDB): countries, states,
// cities with their position and daylight-saving rule, and time zones.
//
// Places come from the npm package city-timezones (city, province, country, coordinates, IANA zone);
// each zone's standard offset and current daylight-saving rule come from the POSIX TZ string at the
// end of the zone's file in the system's tz database (/usr/share/zoneinfo). Run it by hand after
// `npm install` in this folder; the build uses only the committed output.
//
//   node gen_cities.js [--renumber] [output path] [zoneinfo folder]
//
// Projects keep the catalog's numbers of their city, state, country and time zone, so a run keeps
// the numbers that the existing output file gave to the same places and numbers new places after
// them; --renumber numbers everything afresh in name order.

'use strict';

const fs = require('fs');
const path = require('path');
const { cityMapping } = require('city-timezones');

const args = process.argv.slice(2);
const RENUMBER = args.includes('--renumber');
const positional = args.filter((a) => a !== '--renumber');
const OUTPUT = positional[0] || path.join(__dirname, '..', '..', 'data', 'cities.sql');
const ZONEINFO = positional[1] || '/usr/share/zoneinfo';

// Every city of these countries is kept, grouped by state or province.
const COUNTRIES_WITH_STATES = new Set(['US', 'CA', 'AU']);
// Elsewhere: cities of at least this population, and at least the largest few of every country.
const MIN_POPULATION = 150000;
const LARGEST_PER_COUNTRY = 3;

// Country names as the program shows them (the new-project wizard looks for "United States").
const COUNTRY_NAMES = {
  'United States of America': 'United States',
  'Vatican (Holy Sea)': 'Vatican (Holy See)',
};

// Cities the source gives without a zone, placed by their region's zone.
const ZONE_FIXES = {
  'CA|Fort St. John': 'America/Dawson_Creek',
  'RU|Penza': 'Europe/Moscow',
  'RU|Perm': 'Asia/Yekaterinburg',
  'RU|Oymyakon': 'Asia/Ust-Nera',
  'IR|Urmia': 'Asia/Tehran',
  'AR|Chilecito': 'America/Argentina/La_Rioja',
  'AR|Comodoro Rivadavia': 'America/Argentina/Catamarca',
  'NI|San Juan del Sur': 'America/Managua',
};

// Names of the standard times that the tz database abbreviates, by abbreviation and offset.
const ZONE_NAMES = {
  'HST|-600': 'Hawaii-Aleutian',
  'SST|-660': 'Samoa',
  'AKST|-540': 'Alaska',
  'PST|-480': 'Pacific',
  'MST|-420': 'Mountain',
  'CST|-360': 'Central',
  'EST|-300': 'Eastern',
  'CST|-300': 'Cuba',
  'AST|-240': 'Atlantic',
  'NST|-210': 'Newfoundland',
  'GMT|0': 'Greenwich Mean Time',
  'WET|0': 'Western European',
  'CET|60': 'Central European',
  'WAT|60': 'West Africa',
  'EET|120': 'Eastern European',
  'CAT|120': 'Central Africa',
  'SAST|120': 'South Africa',
  'IST|120': 'Israel',
  'MSK|180': 'Moscow',
  'EAT|180': 'East Africa',
  'PKT|300': 'Pakistan',
  'IST|330': 'India',
  'WIB|420': 'Western Indonesia',
  'CST|480': 'China',
  'HKT|480': 'Hong Kong',
  'PST|480': 'Philippine',
  'WITA|480': 'Central Indonesia',
  'AWST|480': 'Australian Western',
  'JST|540': 'Japan',
  'KST|540': 'Korea',
  'WIT|540': 'Eastern Indonesia',
  'ACST|570': 'Australian Central',
  'AEST|600': 'Australian Eastern',
  'ChST|600': 'Chamorro',
  'NZST|720': 'New Zealand',
};

// ---------------------------------------------------------------------------------------------
// POSIX TZ strings

// The TZ string that ends a version 2+ TZif file: the text between the last two line feeds.
function readTzFooter(zone) {
  const bytes = fs.readFileSync(path.join(ZONEINFO, zone));
  if (bytes.length < 2 || bytes[bytes.length - 1] !== 0x0a) throw new Error(`${zone}: no TZ footer`);
  const start = bytes.lastIndexOf(0x0a, bytes.length - 2);
  if (start < 0) throw new Error(`${zone}: no TZ footer`);
  return bytes.slice(start + 1, bytes.length - 1).toString('latin1');
}

// [+-]hh[:mm[:ss]] to seconds.
function parseClock(text) {
  const m = /^([+-]?)(\d{1,3})(?::(\d{1,2}))?(?::(\d{1,2}))?$/.exec(text);
  if (!m) throw new Error(`bad time "${text}"`);
  const secs = Number(m[2]) * 3600 + Number(m[3] || 0) * 60 + Number(m[4] || 0);
  return m[1] === '-' ? -secs : secs;
}

// Parses "std offset [dst [offset] [,start[/time],end[/time]]]". Offsets are returned as minutes
// east of Greenwich (POSIX counts them west, so the sign flips).
function parseTz(tz) {
  let rest = tz;
  const name = () => {
    const m = /^(<[^>]+>|[A-Za-z]{3,})/.exec(rest);
    if (!m) return null;
    rest = rest.slice(m[1].length);
    return m[1].startsWith('<') ? m[1].slice(1, -1) : m[1];
  };
  const offset = () => {
    const m = /^([+-]?\d{1,2}(?::\d{1,2}){0,2})/.exec(rest);
    if (!m) return null;
    rest = rest.slice(m[1].length);
    return -parseClock(m[1]) / 60;
  };
  const stdName = name();
  const stdOffset = offset();
  if (stdName === null || stdOffset === null) throw new Error(`bad TZ "${tz}"`);
  const out = { stdName, stdOffset, dstName: null, dstOffset: null, start: null, end: null };
  if (!rest) return out;
  out.dstName = name();
  if (out.dstName === null) throw new Error(`bad TZ "${tz}"`);
  const dstOffset = offset();
  out.dstOffset = dstOffset === null ? stdOffset + 60 : dstOffset;
  if (!rest.startsWith(',')) throw new Error(`TZ "${tz}" has daylight time but no rule`);
  const [start, end] = rest.slice(1).split(',');
  out.start = parseRule(start, tz);
  out.end = parseRule(end, tz);
  return out;
}

// "Mm.w.d[/time]": the d-th weekday (0 Sunday) of week w (5 = last) of month m, at local time.
function parseRule(text, tz) {
  const m = /^M(\d{1,2})\.(\d)\.(\d)(?:\/(.+))?$/.exec(text || '');
  if (!m) throw new Error(`TZ "${tz}": unsupported rule "${text}"`);
  return {
    month: Number(m[1]),
    week: Number(m[2]),
    weekday: Number(m[3]),
    minutes: m[4] === undefined ? 120 : parseClock(m[4]) / 60,
  };
}

// The rule in the catalog's encoding: month 1..12; which weekday of the month 1..4 or -1 for the
// last; weekday 1 (Sunday) to 7 (Saturday); minutes after midnight 0..1439. A switch time outside
// the day (the tz database allows e.g. 26:00 or -1:00) moves to the neighbouring weekday with the
// same ordinal, which is the nearest rule this encoding can state.
function encodeRule(rule) {
  let minutes = rule.minutes;
  let weekday = rule.weekday;
  while (minutes >= 1440) {
    minutes -= 1440;
    weekday = (weekday + 1) % 7;
  }
  while (minutes < 0) {
    minutes += 1440;
    weekday = (weekday + 6) % 7;
  }
  return {
    month: rule.month,
    ordinal: rule.week >= 5 ? -1 : rule.week,
    weekday: weekday + 1,
    minutes: Math.round(minutes),
    approximate: minutes !== rule.minutes,
  };
}

// Standard offset, zone abbreviation and daylight-saving rule of an IANA zone.
function zoneInfo(zone) {
  const tz = parseTz(readTzFooter(zone));
  const info = { zone, tz: readTzFooter(zone), abbr: tz.stdName, offset: tz.stdOffset, rule: null, notes: [] };
  if (tz.start === null) return info;
  let { start, end } = tz;
  let delta = tz.dstOffset - tz.stdOffset;
  if (delta < 0) {
    // "Negative" daylight saving (winter time below the standard time): the usual form is the
    // winter offset as standard and the summer offset as daylight time, with the rules swapped.
    info.abbr = tz.dstName;
    info.offset = tz.dstOffset;
    [start, end] = [end, start];
    delta = -delta;
  }
  if (![30, 60, 90, 120].includes(delta)) throw new Error(`${zone}: daylight shift ${delta} min`);
  const s = encodeRule(start);
  const e = encodeRule(end);
  if (s.approximate || e.approximate) info.notes.push(`${zone}: ${info.tz} (switch time moved to the next or previous day)`);
  info.rule = { start: s, end: e, delta };
  return info;
}

// ---------------------------------------------------------------------------------------------
// Catalog

function roundHalfAway(x) {
  return x < 0 ? -Math.round(-x) : Math.round(x);
}

function offsetText(minutes) {
  const sign = minutes < 0 ? '-' : '+';
  const a = Math.abs(minutes);
  return `UTC${sign}${String(Math.floor(a / 60)).padStart(2, '0')}:${String(a % 60).padStart(2, '0')}`;
}

function zoneName(abbr, offset) {
  const known = ZONE_NAMES[`${abbr}|${offset}`];
  if (known) return `${offsetText(offset)} ${known}`;
  if (/^[A-Za-z]+$/.test(abbr)) throw new Error(`no name for time zone ${abbr} ${offset}`);
  return offsetText(offset);
}

function sqlText(s) {
  return `'${String(s).replace(/'/g, "''")}'`;
}

// The numbers an earlier output gave to each country, state, time zone and city, by name.
function readPreviousIds(file) {
  const ids = { country: new Map(), state: new Map(), zone: new Map(), city: new Map() };
  if (!fs.existsSync(file)) return ids;
  const countryName = new Map();
  const stateName = new Map();
  const text = (v) => v.slice(1, -1).replace(/''/g, "'");
  const values = (line) => line.match(/'(?:[^']|'')*'|-?\d+/g);
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const m = /^INSERT INTO (\w+) VALUES \((.*)\);$/.exec(line);
    if (!m) continue;
    const v = values(m[2]);
    if (m[1] === 'Country') {
      countryName.set(Number(v[0]), text(v[1]));
      ids.country.set(text(v[1]), Number(v[0]));
    } else if (m[1] === 'State') {
      stateName.set(Number(v[0]), Number(v[0]) === 0 ? '' : text(v[2]));
      ids.state.set(`${countryName.get(Number(v[1]))}\u0000${text(v[2])}`, Number(v[0]));
    } else if (m[1] === 'Timezones') {
      ids.zone.set(text(v[1]), Number(v[0]));
    } else if (m[1] === 'Cities') {
      const key = `${countryName.get(Number(v[3]))}\u0000${stateName.get(Number(v[2]))}\u0000${text(v[1])}`;
      ids.city.set(key, Number(v[0]));
    }
  }
  return ids;
}

// Gives each key (in the order given) its earlier number, or the next number after every number
// in use; the numbers of fixed rows (below first) are never handed out.
function allocateIds(keys, previous, first) {
  const taken = new Set([...previous.values()]);
  let next = Math.max(first - 1, ...taken) + 1;
  const out = new Map();
  for (const key of keys) {
    if (previous.has(key)) {
      out.set(key, previous.get(key));
    } else {
      while (taken.has(next)) ++next;
      out.set(key, next);
      taken.add(next);
    }
  }
  return out;
}

function build(previous) {
  const zoneCache = new Map();
  const zoneOf = (zone) => {
    if (!zoneCache.has(zone)) zoneCache.set(zone, zoneInfo(zone));
    return zoneCache.get(zone);
  };

  // 1. Choose the cities.
  const seen = new Map();
  for (const c of cityMapping) {
    if (c.iso2 === 'AQ') continue;
    const timezone = c.timezone || ZONE_FIXES[`${c.iso2}|${c.city}`];
    if (!timezone) continue;
    const country = COUNTRY_NAMES[c.country] || c.country;
    // A few places come without a country code; their country's name groups them instead.
    const iso2 = c.iso2 || country;
    const key = `${iso2}|${c.province}|${c.city}`;
    const city = { ...c, iso2, timezone, country, pop: Number(c.pop) || 0 };
    const prev = seen.get(key);
    if (!prev || prev.pop < city.pop) seen.set(key, city);
  }
  const byCountry = new Map();
  for (const c of seen.values()) {
    if (!byCountry.has(c.iso2)) byCountry.set(c.iso2, []);
    byCountry.get(c.iso2).push(c);
  }
  const chosen = [];
  for (const [iso2, list] of byCountry) {
    if (COUNTRIES_WITH_STATES.has(iso2)) {
      chosen.push(...list);
      continue;
    }
    list.sort((a, b) => b.pop - a.pop || a.city.localeCompare(b.city));
    list.forEach((c, i) => {
      if (i < LARGEST_PER_COUNTRY || c.pop >= MIN_POPULATION) chosen.push(c);
    });
  }

  // 2. Countries: the United States first (the location window falls back to country 1), then
  // the rest by name. Country 0 stands for a user-defined location and is never listed.
  const countryNames = [...new Set(chosen.map((c) => c.country))];
  const us = 'United States';
  countryNames.sort((a, b) => (a === us ? -1 : b === us ? 1 : a.localeCompare(b, 'en')));
  const countryIds = allocateIds(countryNames, previous.country, 1);
  const countries = [{ id: 0, name: 'User Defined' }, ...countryNames.map((name) => ({ id: countryIds.get(name), name }))];
  countries.sort((a, b) => a.id - b.id);
  const countryId = new Map(countries.map((c) => [c.name, c.id]));

  // 3. States of the countries that are grouped by state; state 0 stands for "no state".
  const states = [{ id: 0, countryId: 0, name: 'None' }];
  const stateId = new Map();
  const stateKeys = [...new Set(chosen.filter((c) => COUNTRIES_WITH_STATES.has(c.iso2)).map((c) => `${c.country}\u0000${c.province}`))];
  stateKeys.sort((a, b) => {
    const [ca, sa] = a.split('\u0000');
    const [cb, sb] = b.split('\u0000');
    return countryId.get(ca) - countryId.get(cb) || sa.localeCompare(sb, 'en');
  });
  const stateIds = allocateIds(stateKeys, previous.state, 1);
  for (const key of stateKeys) {
    const [country, name] = key.split('\u0000');
    const id = stateIds.get(key);
    states.push({ id, countryId: countryId.get(country), name });
    stateId.set(key, id);
  }
  states.sort((a, b) => a.id - b.id);
  const stateName = new Map(states.map((st) => [st.id, st.name]));

  // 4. Time zones: one row per standard time; every whole-hour offset is offered too, so that a
  // user-defined location anywhere finds its zone.
  const zoneRows = new Map();
  const addZone = (abbr, offset) => {
    const name = zoneName(abbr, offset);
    if (!zoneRows.has(name)) zoneRows.set(name, { name, offset, reference: roundHalfAway(offset / 4) });
    return name;
  };
  for (let h = -12; h <= 14; ++h) addZone(`${h}`, h * 60);
  for (const c of chosen) {
    const z = zoneOf(c.timezone);
    c.zoneName = addZone(z.abbr, z.offset);
    c.rule = z.rule;
  }
  // In offset order, west to east; for each offset the plain UTC entry first, then the named ones.
  const plain = (z) => (z.name === offsetText(z.offset) ? 0 : 1);
  const zones = [...zoneRows.values()].sort((a, b) => a.offset - b.offset || plain(a) - plain(b) || a.name.localeCompare(b.name, 'en'));
  // The rows stay in this order (the location window lists them in table order) whatever numbers
  // they carry.
  const zoneIds = allocateIds(zones.map((z) => z.name), previous.zone, 1);
  zones.forEach((z) => { z.id = zoneIds.get(z.name); });
  const zoneId = new Map(zones.map((z) => [z.name, z.id]));

  // 5. Cities, by country, state and name. Two cities of one list with the same name carry their
  // province in brackets.
  for (const c of chosen) {
    c.countryId = countryId.get(c.country);
    c.stateId = COUNTRIES_WITH_STATES.has(c.iso2) ? stateId.get(`${c.country}\u0000${c.province}`) : 0;
  }
  const listKey = (c) => `${c.countryId}|${c.stateId}|${c.city}`;
  const counts = new Map();
  for (const c of chosen) counts.set(listKey(c), (counts.get(listKey(c)) || 0) + 1);
  for (const c of chosen) {
    c.name = counts.get(listKey(c)) > 1 && c.province ? `${c.city} (${c.province})` : c.city;
  }
  chosen.sort((a, b) => a.countryId - b.countryId || a.stateId - b.stateId || a.name.localeCompare(b.name, 'en'));
  const gmt = zoneId.get(zoneName('GMT', 0));
  const cities = [{
    id: 0, name: 'User Defined', stateId: 0, countryId: 0, zoneId: gmt, lat: 0, lon: 0, rule: null, reference: 0,
  }];
  const cityKey = (c) => `${c.country}\u0000${c.stateId ? stateName.get(c.stateId) : ''}\u0000${c.name}`;
  const cityIds = allocateIds(chosen.map(cityKey), previous.city, 1);
  chosen.forEach((c) => {
    cities.push({
      id: cityIds.get(cityKey(c)),
      name: c.name,
      stateId: c.stateId,
      countryId: c.countryId,
      zoneId: zoneId.get(c.zoneName),
      lat: Math.round(Number(c.lat) * 10),
      lon: Math.round(Number(c.lng) * 10),
      rule: c.rule,
      reference: zoneRows.get(c.zoneName).reference,
    });
  });
  cities.sort((a, b) => a.id - b.id);
  if (cities[cities.length - 1].id > 32767) throw new Error('too many cities for 16-bit identifiers');

  const notes = [...zoneCache.values()].flatMap((z) => z.notes).sort();
  return { countries, states, zones, cities, notes };
}

function render({ countries, states, zones, cities, notes }) {
  const out = [];
  out.push('-- Cities catalog (CITIES.MDB): countries, states, cities and time zones.');
  out.push('-- Generated by tools/gen_cities/gen_cities.js; do not edit by hand. Sources: data/cities-SOURCE.md.');
  out.push('-- Latitude and Longitude in tenths of a degree, north and east positive. Reference: the time');
  out.push('-- zone\'s standard meridian in whole degrees, east positive. Daylight saving: month 1-12; which');
  out.push('-- weekday of the month 1-4, -1 last, -2 second to last; weekday 1 Sunday to 7 Saturday; minutes');
  out.push('-- after midnight; DLS_DeltaTime the shift in minutes, 0 when the place keeps standard time.');
  for (const n of notes) out.push(`-- Approximated rule: ${n}`);
  out.push('');
  out.push('CREATE TABLE Country (ID SHORT NOT NULL, Name TEXT(64) NOT NULL);');
  out.push('CREATE TABLE State (ID SHORT NOT NULL, CountryID SHORT NOT NULL, Name TEXT(64) NOT NULL);');
  out.push('CREATE TABLE Timezones (ID SHORT NOT NULL, Name TEXT(64) NOT NULL, Reference SHORT NOT NULL);');
  out.push('CREATE TABLE Cities (ID SHORT NOT NULL, City TEXT(64) NOT NULL, StateID SHORT NOT NULL, '
    + 'CountryID SHORT NOT NULL, TimezoneID SHORT NOT NULL, Latitude SHORT NOT NULL, Longitude SHORT NOT NULL, '
    + 'DLS_StartMonth SHORT NOT NULL, DLS_EndMonth SHORT NOT NULL, DLS_StartMonthDay SHORT NOT NULL, '
    + 'DLS_EndMonthDay SHORT NOT NULL, DLS_StartWeekDay SHORT NOT NULL, DLS_EndWeekDay SHORT NOT NULL, '
    + 'DLS_StartTime SHORT NOT NULL, DLS_EndTime SHORT NOT NULL, DLS_DeltaTime SHORT NOT NULL, '
    + 'Reference SHORT NOT NULL);');
  out.push('');
  out.push('-- Country (ID, Name)');
  for (const c of countries) out.push(`INSERT INTO Country VALUES (${c.id}, ${sqlText(c.name)});`);
  out.push('');
  out.push('-- State (ID, CountryID, Name)');
  for (const s of states) out.push(`INSERT INTO State VALUES (${s.id}, ${s.countryId}, ${sqlText(s.name)});`);
  out.push('');
  out.push('-- Timezones (ID, Name, Reference)');
  for (const z of zones) out.push(`INSERT INTO Timezones VALUES (${z.id}, ${sqlText(z.name)}, ${z.reference});`);
  out.push('');
  out.push('-- Cities (ID, City, StateID, CountryID, TimezoneID, Latitude, Longitude, DLS_StartMonth,');
  out.push('--   DLS_EndMonth, DLS_StartMonthDay, DLS_EndMonthDay, DLS_StartWeekDay, DLS_EndWeekDay,');
  out.push('--   DLS_StartTime, DLS_EndTime, DLS_DeltaTime, Reference)');
  for (const c of cities) {
    const r = c.rule;
    const dls = r
      ? [r.start.month, r.end.month, r.start.ordinal, r.end.ordinal, r.start.weekday, r.end.weekday, r.start.minutes, r.end.minutes, r.delta]
      : [0, 0, 0, 0, 0, 0, 0, 0, 0];
    const values = [c.id, sqlText(c.name), c.stateId, c.countryId, c.zoneId, c.lat, c.lon, ...dls, c.reference];
    out.push(`INSERT INTO Cities VALUES (${values.join(', ')});`);
  }
  return out.join('\n') + '\n';
}

if (require.main === module) {
  const catalog = build(RENUMBER ? readPreviousIds('') : readPreviousIds(OUTPUT));
  fs.writeFileSync(OUTPUT, render(catalog));
  console.log(`${OUTPUT}: ${catalog.countries.length} countries, ${catalog.states.length} states, `
    + `${catalog.zones.length} time zones, ${catalog.cities.length} cities`);
}

module.exports = { parseTz, encodeRule, zoneInfo, build, render };
