-- The project template "mt_kpx.mdb": the complete current project schema with its fixed rows and
-- stored queries. Every new project, read-back, wizard build, import and the online database start
-- as a copy of it, so it carries the program's own revision and needs no upgrade when opened.
--
-- Text format (read by tools/mkdata): statements end with ';' at the end of a line; lines starting
-- with "--" are comments; "-- @query Name" starts a stored query whose text is the next statement.
-- Column types are Jet types: BIT (Boolean, -1/0), BYTE, SHORT (16-bit Integer), LONG (32-bit),
-- SINGLE, TEXT(n). ALLOWZEROLENGTH lets a text field hold "".

-- Project information and file identity; exactly one row.
CREATE TABLE [SysData] (
    [FileType] TEXT(8),
    [RevNumber] SINGLE,
    [ProjName] TEXT(255) ALLOWZEROLENGTH,
    [Description] TEXT(255) ALLOWZEROLENGTH,
    [LastModified] TEXT(64) ALLOWZEROLENGTH,
    [LastCompilation] TEXT(64) ALLOWZEROLENGTH,
    [LastDownload] TEXT(64) ALLOWZEROLENGTH,
    [PreNumber] TEXT(64) ALLOWZEROLENGTH,
    [DesignBy] TEXT(255) ALLOWZEROLENGTH,
    [CompanyBy] TEXT(255) ALLOWZEROLENGTH,
    [AddressBy] TEXT(255) ALLOWZEROLENGTH,
    [DesignFor] TEXT(255) ALLOWZEROLENGTH,
    [CompanyFor] TEXT(255) ALLOWZEROLENGTH,
    [AddressFor] TEXT(255) ALLOWZEROLENGTH,
    [T24ModeEnabled] SHORT DEFAULT 0,
    [T24ModeScene] SHORT DEFAULT 15,
    [T24ModeTimer] SHORT DEFAULT 120
);

-- Control units: one row per unit address 1..8.
CREATE TABLE [Units] (
    [ID] SHORT,
    [Address] TEXT(32) ALLOWZEROLENGTH,
    [Name] TEXT(32) ALLOWZEROLENGTH,
    [Type] SHORT,
    [Zones] SHORT,
    [Available] BIT,
    [PLL] SHORT,
    [ZoneOverride] SHORT,
    [ID1] BIT,
    [ID2] BIT,
    [ID3] BIT,
    [ID4] BIT,
    [ID5] BIT,
    [ID6] BIT,
    [ID7] BIT,
    [ID8] BIT
);

-- Zones of the control units; new zones take one more than the largest ID.
CREATE TABLE [Zones] (
    [ID] SHORT,
    [UnitID] SHORT,
    [Zone] SHORT,
    [Name] TEXT(32),
    [Loadtype] SHORT
);

-- Scenes 1..16 and the off scene 17 of every unit address.
CREATE TABLE [Scenes] (
    [ID] SHORT,
    [UnitID] SHORT,
    [Scene] SHORT,
    [Name] TEXT(32),
    [Fade] SHORT
);

-- One preset per scene and zone.
CREATE TABLE [Presets] (
    [SceneID] SHORT,
    [ZoneID] SHORT,
    [Intensity] SHORT
);

-- Wallstations, remotes and interfaces: one row per accessory address 1..24.
CREATE TABLE [Accessories] (
    [ID] LONG,
    [Address] SHORT DEFAULT 0,
    [Name] TEXT(32),
    [Type] SHORT DEFAULT 0,
    [Function] SHORT DEFAULT 0,
    [ID1] BIT,
    [ID2] BIT,
    [ID3] BIT,
    [ID4] BIT,
    [ID5] BIT,
    [ID6] BIT,
    [ID7] BIT,
    [ID8] BIT
);

-- Buttons of the accessories; ID1..ID8 are zone sets per unit address (255 = the whole unit).
CREATE TABLE [Buttons] (
    [AccessoryID] SHORT DEFAULT 0,
    [ButtonLabel] TEXT(16),
    [Button] SHORT DEFAULT 0,
    [ID1] BYTE DEFAULT 0,
    [ID2] BYTE DEFAULT 0,
    [ID3] BYTE DEFAULT 0,
    [ID4] BYTE DEFAULT 0,
    [ID5] BYTE DEFAULT 0,
    [ID6] BYTE DEFAULT 0,
    [ID7] BYTE DEFAULT 0,
    [ID8] BYTE DEFAULT 0
);

-- Power panels.
CREATE TABLE [Panels] (
    [ID] SHORT DEFAULT 0,
    [Address] SHORT DEFAULT 0,
    [CircuitCount] SHORT DEFAULT 0,
    [PanelName] TEXT(32)
);
CREATE INDEX [Index1] ON [Panels] ([ID]);

-- Dimmer circuits of the power panels.
CREATE TABLE [Dimmers] (
    [Panel] SHORT DEFAULT 1,
    [Dimmer] SHORT DEFAULT 1,
    [LoadType] SHORT DEFAULT 0,
    [UnitID] SHORT DEFAULT 0,
    [ZoneID] SHORT DEFAULT 0,
    [CircuitNumber] TEXT(8) DEFAULT '0' ALLOWZEROLENGTH,
    [CircuitName] TEXT(16) DEFAULT '0' ALLOWZEROLENGTH
);
CREATE INDEX [Index1] ON [Dimmers] ([Panel], [Dimmer]);

-- The five day schedules (0 Suspend, 1 Weekday, 2 Weekend, 3 Special 1, 4 Special 2).
CREATE TABLE [Schedules] (
    [Index] SHORT,
    [Name] TEXT(32)
);

-- Time-clock events.
CREATE TABLE [Events] (
    [Index] SHORT,
    [Schedule] SHORT,
    [Time] SHORT,
    [Type] SHORT,
    [CommandID] SHORT,
    [DeviceID] SHORT
);

-- Calendar exceptions; horarium is carried over from imported older time-clock files and read by
-- nothing, so it is text that takes whatever value the old file held.
CREATE TABLE [Calendars] (
    [horarium] TEXT(255) ALLOWZEROLENGTH,
    [Month] SHORT,
    [Day] SHORT,
    [Schedule] SHORT
);

-- The default schedule of each weekday; one row.
CREATE TABLE [Weekmap] (
    [SUNDAY] SHORT,
    [MONDAY] SHORT,
    [TUESDAY] SHORT,
    [WEDNESDAY] SHORT,
    [THURSDAY] SHORT,
    [FRIDAY] SHORT,
    [SATURDAY] SHORT
);

-- Super-sequence steps 1..60 and, in row 61, the run mode (255 run and loop, 238 run once).
CREATE TABLE [SuperSequence] (
    [Event] SHORT,
    [Scene] SHORT,
    [Units] SHORT,
    [Dwell] SHORT
);

-- The wallstation that runs the super sequence; one row.
CREATE TABLE [SQ_Control] (
    [Address] SHORT,
    [Type] SHORT,
    [START] SHORT,
    [PAUSE] SHORT,
    [RESUME] SHORT
);

-- The wallstation that switches the time clock; one row.
CREATE TABLE [TC_Control] (
    [Address] SHORT,
    [Type] SHORT,
    [ON] SHORT,
    [OFF] SHORT
);

-- The project's location; one row, field names as in the cities catalog.
CREATE TABLE [Cities] (
    [ID] SHORT,
    [City] TEXT(64) ALLOWZEROLENGTH,
    [StateID] SHORT,
    [CountryID] SHORT,
    [TimezoneID] SHORT,
    [Latitude] SHORT,
    [Longitude] SHORT,
    [DLS_StartMonth] SHORT,
    [DLS_EndMonth] SHORT,
    [DLS_StartMonthDay] SHORT,
    [DLS_EndMonthDay] SHORT,
    [DLS_StartWeekDay] SHORT,
    [DLS_EndWeekDay] SHORT,
    [DLS_StartTime] SHORT,
    [DLS_EndTime] SHORT,
    [DLS_DeltaTime] SHORT,
    [Reference] SHORT
);

-- ---------------------------------------------------------------------------------------------
-- Fixed rows.

-- A new project is a programmable system until the wizard, the read-back or an import says
-- otherwise; the revision is the program's own (4.0), after-hours mode off, scene 15, 120 minutes.
INSERT INTO [SysData] ([FileType], [RevNumber], [ProjName], [Description], [LastModified],
    [LastCompilation], [LastDownload], [PreNumber], [DesignBy], [CompanyBy], [AddressBy],
    [DesignFor], [CompanyFor], [AddressFor], [T24ModeEnabled], [T24ModeScene], [T24ModeTimer])
    VALUES ('KPX', 4.0, '', '', '', '', '', '', '', '', '', '', '', '', 0, 15, 120);

INSERT INTO [Schedules] ([Index], [Name]) VALUES (0, 'Suspend');
INSERT INTO [Schedules] ([Index], [Name]) VALUES (1, 'Weekday');
INSERT INTO [Schedules] ([Index], [Name]) VALUES (2, 'Weekend');
INSERT INTO [Schedules] ([Index], [Name]) VALUES (3, 'Special 1');
INSERT INTO [Schedules] ([Index], [Name]) VALUES (4, 'Special 2');

-- Monday to Friday run the Weekday schedule, Saturday and Sunday the Weekend schedule.
INSERT INTO [Weekmap] ([SUNDAY], [MONDAY], [TUESDAY], [WEDNESDAY], [THURSDAY], [FRIDAY], [SATURDAY])
    VALUES (2, 1, 1, 1, 1, 1, 2);

-- No wallstation controls the super sequence or the time clock.
INSERT INTO [SQ_Control] ([Address], [Type], [START], [PAUSE], [RESUME]) VALUES (0, 0, 0, 0, 0);
INSERT INTO [TC_Control] ([Address], [Type], [ON], [OFF]) VALUES (0, 0, 0, 0);

-- A user-defined location not yet set, as the cities catalog's own user-defined row (ID 0) has it:
-- Greenwich time zone (24), no position, no daylight saving.
INSERT INTO [Cities] ([ID], [City], [StateID], [CountryID], [TimezoneID], [Latitude], [Longitude],
    [DLS_StartMonth], [DLS_EndMonth], [DLS_StartMonthDay], [DLS_EndMonthDay], [DLS_StartWeekDay],
    [DLS_EndWeekDay], [DLS_StartTime], [DLS_EndTime], [DLS_DeltaTime], [Reference])
    VALUES (0, 'User Defined', 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

-- Units: one row per unit address 1..8, all free (Type 0, Available True); a free row's
-- Address holds its own number, as the unit lists and the wizard expect.
INSERT INTO [Units] ([ID], [Address], [Name], [Type], [Zones], [Available], [PLL], [ZoneOverride], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (1, '1', '', 0, 0, True, 1, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Units] ([ID], [Address], [Name], [Type], [Zones], [Available], [PLL], [ZoneOverride], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (2, '2', '', 0, 0, True, 1, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Units] ([ID], [Address], [Name], [Type], [Zones], [Available], [PLL], [ZoneOverride], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (3, '3', '', 0, 0, True, 1, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Units] ([ID], [Address], [Name], [Type], [Zones], [Available], [PLL], [ZoneOverride], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (4, '4', '', 0, 0, True, 1, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Units] ([ID], [Address], [Name], [Type], [Zones], [Available], [PLL], [ZoneOverride], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (5, '5', '', 0, 0, True, 1, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Units] ([ID], [Address], [Name], [Type], [Zones], [Available], [PLL], [ZoneOverride], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (6, '6', '', 0, 0, True, 1, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Units] ([ID], [Address], [Name], [Type], [Zones], [Available], [PLL], [ZoneOverride], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (7, '7', '', 0, 0, True, 1, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Units] ([ID], [Address], [Name], [Type], [Zones], [Available], [PLL], [ZoneOverride], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (8, '8', '', 0, 0, True, 1, 0, False, False, False, False, False, False, False, False);

-- Scenes: scenes 1..16 and the off scene 17 of every unit address; ID = (unit - 1) * 17 + scene.
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (1, 1, 1, 'SCENE 1', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (2, 1, 2, 'SCENE 2', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (3, 1, 3, 'SCENE 3', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (4, 1, 4, 'SCENE 4', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (5, 1, 5, 'SCENE 5', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (6, 1, 6, 'SCENE 6', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (7, 1, 7, 'SCENE 7', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (8, 1, 8, 'SCENE 8', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (9, 1, 9, 'SCENE 9', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (10, 1, 10, 'SCENE 10', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (11, 1, 11, 'SCENE 11', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (12, 1, 12, 'SCENE 12', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (13, 1, 13, 'SCENE 13', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (14, 1, 14, 'SCENE 14', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (15, 1, 15, 'SCENE 15', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (16, 1, 16, 'SCENE 16', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (17, 1, 17, 'OFF SCENE', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (18, 2, 1, 'SCENE 1', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (19, 2, 2, 'SCENE 2', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (20, 2, 3, 'SCENE 3', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (21, 2, 4, 'SCENE 4', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (22, 2, 5, 'SCENE 5', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (23, 2, 6, 'SCENE 6', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (24, 2, 7, 'SCENE 7', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (25, 2, 8, 'SCENE 8', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (26, 2, 9, 'SCENE 9', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (27, 2, 10, 'SCENE 10', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (28, 2, 11, 'SCENE 11', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (29, 2, 12, 'SCENE 12', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (30, 2, 13, 'SCENE 13', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (31, 2, 14, 'SCENE 14', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (32, 2, 15, 'SCENE 15', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (33, 2, 16, 'SCENE 16', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (34, 2, 17, 'OFF SCENE', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (35, 3, 1, 'SCENE 1', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (36, 3, 2, 'SCENE 2', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (37, 3, 3, 'SCENE 3', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (38, 3, 4, 'SCENE 4', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (39, 3, 5, 'SCENE 5', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (40, 3, 6, 'SCENE 6', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (41, 3, 7, 'SCENE 7', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (42, 3, 8, 'SCENE 8', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (43, 3, 9, 'SCENE 9', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (44, 3, 10, 'SCENE 10', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (45, 3, 11, 'SCENE 11', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (46, 3, 12, 'SCENE 12', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (47, 3, 13, 'SCENE 13', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (48, 3, 14, 'SCENE 14', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (49, 3, 15, 'SCENE 15', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (50, 3, 16, 'SCENE 16', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (51, 3, 17, 'OFF SCENE', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (52, 4, 1, 'SCENE 1', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (53, 4, 2, 'SCENE 2', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (54, 4, 3, 'SCENE 3', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (55, 4, 4, 'SCENE 4', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (56, 4, 5, 'SCENE 5', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (57, 4, 6, 'SCENE 6', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (58, 4, 7, 'SCENE 7', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (59, 4, 8, 'SCENE 8', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (60, 4, 9, 'SCENE 9', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (61, 4, 10, 'SCENE 10', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (62, 4, 11, 'SCENE 11', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (63, 4, 12, 'SCENE 12', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (64, 4, 13, 'SCENE 13', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (65, 4, 14, 'SCENE 14', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (66, 4, 15, 'SCENE 15', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (67, 4, 16, 'SCENE 16', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (68, 4, 17, 'OFF SCENE', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (69, 5, 1, 'SCENE 1', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (70, 5, 2, 'SCENE 2', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (71, 5, 3, 'SCENE 3', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (72, 5, 4, 'SCENE 4', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (73, 5, 5, 'SCENE 5', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (74, 5, 6, 'SCENE 6', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (75, 5, 7, 'SCENE 7', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (76, 5, 8, 'SCENE 8', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (77, 5, 9, 'SCENE 9', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (78, 5, 10, 'SCENE 10', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (79, 5, 11, 'SCENE 11', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (80, 5, 12, 'SCENE 12', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (81, 5, 13, 'SCENE 13', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (82, 5, 14, 'SCENE 14', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (83, 5, 15, 'SCENE 15', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (84, 5, 16, 'SCENE 16', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (85, 5, 17, 'OFF SCENE', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (86, 6, 1, 'SCENE 1', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (87, 6, 2, 'SCENE 2', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (88, 6, 3, 'SCENE 3', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (89, 6, 4, 'SCENE 4', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (90, 6, 5, 'SCENE 5', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (91, 6, 6, 'SCENE 6', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (92, 6, 7, 'SCENE 7', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (93, 6, 8, 'SCENE 8', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (94, 6, 9, 'SCENE 9', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (95, 6, 10, 'SCENE 10', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (96, 6, 11, 'SCENE 11', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (97, 6, 12, 'SCENE 12', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (98, 6, 13, 'SCENE 13', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (99, 6, 14, 'SCENE 14', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (100, 6, 15, 'SCENE 15', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (101, 6, 16, 'SCENE 16', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (102, 6, 17, 'OFF SCENE', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (103, 7, 1, 'SCENE 1', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (104, 7, 2, 'SCENE 2', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (105, 7, 3, 'SCENE 3', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (106, 7, 4, 'SCENE 4', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (107, 7, 5, 'SCENE 5', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (108, 7, 6, 'SCENE 6', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (109, 7, 7, 'SCENE 7', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (110, 7, 8, 'SCENE 8', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (111, 7, 9, 'SCENE 9', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (112, 7, 10, 'SCENE 10', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (113, 7, 11, 'SCENE 11', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (114, 7, 12, 'SCENE 12', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (115, 7, 13, 'SCENE 13', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (116, 7, 14, 'SCENE 14', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (117, 7, 15, 'SCENE 15', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (118, 7, 16, 'SCENE 16', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (119, 7, 17, 'OFF SCENE', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (120, 8, 1, 'SCENE 1', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (121, 8, 2, 'SCENE 2', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (122, 8, 3, 'SCENE 3', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (123, 8, 4, 'SCENE 4', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (124, 8, 5, 'SCENE 5', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (125, 8, 6, 'SCENE 6', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (126, 8, 7, 'SCENE 7', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (127, 8, 8, 'SCENE 8', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (128, 8, 9, 'SCENE 9', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (129, 8, 10, 'SCENE 10', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (130, 8, 11, 'SCENE 11', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (131, 8, 12, 'SCENE 12', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (132, 8, 13, 'SCENE 13', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (133, 8, 14, 'SCENE 14', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (134, 8, 15, 'SCENE 15', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (135, 8, 16, 'SCENE 16', 3);
INSERT INTO [Scenes] ([ID], [UnitID], [Scene], [Name], [Fade]) VALUES (136, 8, 17, 'OFF SCENE', 3);

-- Accessories: one row per accessory address 1..24, no model, talking to no unit.
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (1, 1, 'ADDRESS 1', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (2, 2, 'ADDRESS 2', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (3, 3, 'ADDRESS 3', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (4, 4, 'ADDRESS 4', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (5, 5, 'ADDRESS 5', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (6, 6, 'ADDRESS 6', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (7, 7, 'ADDRESS 7', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (8, 8, 'ADDRESS 8', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (9, 9, 'ADDRESS 9', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (10, 10, 'ADDRESS 10', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (11, 11, 'ADDRESS 11', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (12, 12, 'ADDRESS 12', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (13, 13, 'ADDRESS 13', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (14, 14, 'ADDRESS 14', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (15, 15, 'ADDRESS 15', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (16, 16, 'Address 16', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (17, 17, 'Address 1', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (18, 18, 'Address 2', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (19, 19, 'Address 3', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (20, 20, 'Address 4', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (21, 21, 'Address 5', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (22, 22, 'Address 6', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (23, 23, 'Address 7', 0, 0, False, False, False, False, False, False, False, False);
INSERT INTO [Accessories] ([ID], [Address], [Name], [Type], [Function], [ID1], [ID2], [ID3], [ID4], [ID5], [ID6], [ID7], [ID8]) VALUES (24, 24, 'Address 8', 0, 0, False, False, False, False, False, False, False, False);

-- Super sequence: steps 1..60 empty (Scene Null), row 61 the run mode (255 run and loop).
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (1, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (2, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (3, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (4, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (5, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (6, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (7, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (8, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (9, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (10, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (11, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (12, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (13, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (14, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (15, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (16, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (17, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (18, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (19, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (20, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (21, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (22, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (23, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (24, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (25, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (26, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (27, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (28, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (29, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (30, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (31, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (32, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (33, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (34, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (35, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (36, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (37, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (38, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (39, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (40, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (41, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (42, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (43, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (44, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (45, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (46, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (47, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (48, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (49, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (50, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (51, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (52, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (53, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (54, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (55, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (56, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (57, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (58, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (59, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (60, Null, 0, 0);
INSERT INTO [SuperSequence] ([Event], [Scene], [Units], [Dwell]) VALUES (61, 255, 0, 0);

-- ---------------------------------------------------------------------------------------------
-- Stored queries. Korvans is the catalog's unit-model table, linked into an open project.

-- Every unit row with its model's catalog name (unit grids, accessory editor).
-- @query UnitsInSystem
SELECT Units.*, Korvans.Catalog FROM Units LEFT JOIN Korvans ON Units.Type = Korvans.ID
    ORDER BY Units.ID;

-- All zones, for the scene editor's zone list.
-- @query ZonesByUnit
SELECT * FROM Zones ORDER BY UnitID, Zone;

-- All scenes, for the scene editor's scene list.
-- @query ScenesByUnit
SELECT * FROM Scenes ORDER BY UnitID, Scene;

-- The units in use: rows holding a model of their own.
-- @query ActiveUnitsInSystem
SELECT Units.ID, Units.Address, Units.Name, Units.Type, Units.Zones FROM Units
    WHERE Units.Type > 0 ORDER BY Units.ID;

-- The programmable units with a model (scene editor's unit chooser); the text is kept exactly as
-- the revision upgrade creates it in older files.
-- @query KPXUnitsInSystem
SELECT DISTINCTROW Units.Name, Units.ID, Units.Address, Units.Available, Units.PLL, Units.ZoneOverride, Units.Type From Units Where ((Units.Available = -1 ) And ((Units.Type MOD 1000) > 500)) ORDER BY Units.ID;
