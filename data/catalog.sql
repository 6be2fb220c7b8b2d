-- The catalog "korvns.mdb": unit models, zone load types, power-panel circuit load types,
-- accessory models (wallstations, remotes and interfaces), their functions and the reply codes the
-- accessories give on the device link. The program only reads it; its tables are linked into every
-- open project. CATALOG.md summarises the values for the device simulator.
--
-- Text format as in template.sql (statements end with ';' at the end of a line, "--" comments).

-- Unit models. ID = series x 100 + zone count (the value kept in Units.Type): the hundreds digit 5
-- marks a programmable unit, 1 the same unit in a time-clock-only project (conversion adds or
-- subtracts 400). The series come from the unit editors, the wizard (6100/6500/7100/7500 with 2, 3,
-- 4, 6, 8, 16 and 24 zones), the device link (families 61, 65, 81, 85 reported by the units) and the
-- scene editor (15 = QTV-PX6, 25, 85 = Compendia interface units). Family 1 = control units,
-- listed first; Family 2 = the interface units (QXN, series 81 and 85), listed last, which is why
-- they hold the highest IDs in one run. ProjectType: 1 programmable, 2 time clock only, 0 either.
-- Row 0 is "no unit", row -1 the further address of a multi-address unit.
CREATE TABLE [Korvans] (
    [ID] SHORT,
    [Catalog] TEXT(32),
    [Family] SHORT,
    [ProjectType] SHORT
);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (-1, 'Multi-Address', 0, 0);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (0, 'None', 0, 0);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (1106, 'QTV-PX6-TC', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (1506, 'QTV-PX6', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (2104, 'QTV-2104', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (2106, 'QTV-2106', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (2504, 'QTV-2504', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (2506, 'QTV-2506', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (6102, 'QTV-6102', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (6103, 'QTV-6103', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (6104, 'QTV-6104', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (6106, 'QTV-6106', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (6108, 'QTV-6108', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (6116, 'QTV-6116', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (6124, 'QTV-6124', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (6502, 'QTV-6502', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (6503, 'QTV-6503', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (6504, 'QTV-6504', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (6506, 'QTV-6506', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (6508, 'QTV-6508', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (6516, 'QTV-6516', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (6524, 'QTV-6524', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (7102, 'QTV-7102', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (7103, 'QTV-7103', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (7104, 'QTV-7104', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (7106, 'QTV-7106', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (7108, 'QTV-7108', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (7116, 'QTV-7116', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (7124, 'QTV-7124', 1, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (7502, 'QTV-7502', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (7503, 'QTV-7503', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (7504, 'QTV-7504', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (7506, 'QTV-7506', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (7508, 'QTV-7508', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (7516, 'QTV-7516', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (7524, 'QTV-7524', 1, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (8102, 'QXN-6102', 2, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (8103, 'QXN-6103', 2, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (8104, 'QXN-6104', 2, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (8106, 'QXN-6106', 2, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (8108, 'QXN-6108', 2, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (8116, 'QXN-6116', 2, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (8124, 'QXN-6124', 2, 2);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (8502, 'QXN-6502', 2, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (8503, 'QXN-6503', 2, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (8504, 'QXN-6504', 2, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (8506, 'QXN-6506', 2, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (8508, 'QXN-6508', 2, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (8516, 'QXN-6516', 2, 1);
INSERT INTO [Korvans] ([ID], [Catalog], [Family], [ProjectType]) VALUES (8524, 'QXN-6524', 2, 1);

-- Zone load types, from the scene editor's load-type legend and the transfer's revision checks.
-- SetValue is the number kept in Zones.Loadtype and sent in ":plt"; 0, 4 and 5 are on/off types,
-- 16 and 17 the shades. LED patterns: bit 0 is the top LED, bit 6 the bottom one; the shades flash
-- their top LED. AllowedUnitBitmap: bit 0 = 6500 series, QTV-PX6 and series 25; bit 1 = 7500
-- series; bit 2 = Compendia interface units (series 85). MinMainRev and QXNMinRev are the lowest
-- code revisions of ordinary and of interface units that accept the type (255 = never). Rows that
-- share a SetValue and follow one another form one entry of the editor (first row's patterns).
CREATE TABLE [LoadTypes] (
    [ID] SHORT,
    [SetValue] SHORT,
    [Abbrev] TEXT(16),
    [OnLEDBitmap] BYTE,
    [FlashLEDBitmap] BYTE,
    [AllowedUnitBitmap] BYTE,
    [ProgramOrder] SHORT,
    [MinMainRev] SHORT,
    [QXNMinRev] SHORT,
    [PrintDescription] TEXT(64),
    [QXNPrintDescription] TEXT(64)
);
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (1, 0, 'UNA', 0, 0, 4, 1, 0, 0, 'Unassigned / Non-Dim', 'Unassigned / Non-Dim');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (2, 1, 'INC', 1, 0, 7, 2, 0, 0, 'Incandescent / Halogen', 'Magnetic Low Voltage');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (3, 1, 'MLV', 1, 0, 7, 3, 0, 0, 'Magnetic Low Voltage', 'Magnetic Low Voltage');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (4, 2, 'ELV', 3, 0, 5, 4, 0, 0, 'Electronic Low Voltage / Fluorescent', 'QTV-VLI');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (5, 3, 'CFL', 67, 0, 1, 5, 100, 255, 'BI-LEAD Compact Fluorescent', 'BI-LEAD Compact Fluorescent');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (6, 6, 'NEON', 7, 0, 5, 6, 0, 0, 'Neon / Cold Cathode', 'Neon (magnetic neon transformers)');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (7, 4, 'LOFO', 15, 0, 7, 7, 0, 0, 'Non-Dim (last on, first off)', 'Non Dim (LOFO)');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (8, 5, 'FOFO', 31, 0, 7, 8, 0, 0, 'Non-Dim (first on, first off)', 'Non Dim (FOFO)');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (9, 7, 'APT', 77, 0, 4, 9, 255, 40, 'Auto Phase, Trailing Edge', 'Auto Phase, Trailing Edge');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (10, 8, 'APL', 13, 0, 4, 10, 255, 40, 'Auto Phase, Leading Edge', 'Auto Phase, Leading Edge');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (11, 9, 'EXDM', 65, 0, 4, 11, 255, 40, 'Electronic Low Voltage / QTV-EXDM', 'Electronic Low Voltage / Incandescent / QTV-EXDM');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (12, 10, '0-10V', 35, 0, 4, 12, 255, 48, '0-10V Ballasts', '0-10V Ballasts');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (13, 11, 'DSI', 99, 0, 4, 13, 255, 48, 'DSI Compatible Ballasts', 'DSI Compatible Ballasts');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (14, 12, 'DALI', 19, 0, 4, 14, 255, 48, 'DALI Ballasts (intensity broadcast only)', 'DALI Ballasts (intensity broadcast only)');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (15, 13, 'PWM', 83, 0, 4, 15, 255, 48, 'PWM Ballasts', 'PWM Ballasts');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (16, 16, 'ACSH', 1, 1, 7, 16, 104, 50, 'AC Shade', 'AC Shade');
INSERT INTO [LoadTypes] ([ID], [SetValue], [Abbrev], [OnLEDBitmap], [FlashLEDBitmap], [AllowedUnitBitmap], [ProgramOrder], [MinMainRev], [QXNMinRev], [PrintDescription], [QXNPrintDescription]) VALUES (17, 17, 'DRPX', 65, 1, 7, 17, 112, 56, 'Drapix Shade', 'Drapix Shade');

-- Load types of power-panel circuits (the dimmer grid's list and the panel report); the number is
-- kept in Dimmers.LoadType and sent in "pdp p 3 d t" (0 = none sent). New circuits get 1.
CREATE TABLE [CSLoadType] (
    [LoadTypeNumber] SHORT,
    [Abbrev] TEXT(8),
    [CSDisplay] TEXT(32),
    [DisplayOrder] SHORT
);
INSERT INTO [CSLoadType] ([LoadTypeNumber], [Abbrev], [CSDisplay], [DisplayOrder]) VALUES (1, 'INC', 'Incandescent', 1);
INSERT INTO [CSLoadType] ([LoadTypeNumber], [Abbrev], [CSDisplay], [DisplayOrder]) VALUES (2, 'MLV', 'Magnetic Low Voltage', 2);
INSERT INTO [CSLoadType] ([LoadTypeNumber], [Abbrev], [CSDisplay], [DisplayOrder]) VALUES (3, 'ELV', 'Electronic Low Voltage', 3);
INSERT INTO [CSLoadType] ([LoadTypeNumber], [Abbrev], [CSDisplay], [DisplayOrder]) VALUES (4, 'FL2', 'Fluorescent 2-Wire', 4);
INSERT INTO [CSLoadType] ([LoadTypeNumber], [Abbrev], [CSDisplay], [DisplayOrder]) VALUES (5, 'FL3', 'Fluorescent 3-Wire', 5);
INSERT INTO [CSLoadType] ([LoadTypeNumber], [Abbrev], [CSDisplay], [DisplayOrder]) VALUES (6, '0-10', '0-10V Ballast', 6);
INSERT INTO [CSLoadType] ([LoadTypeNumber], [Abbrev], [CSDisplay], [DisplayOrder]) VALUES (7, 'NEON', 'Neon / Cold Cathode', 7);
INSERT INTO [CSLoadType] ([LoadTypeNumber], [Abbrev], [CSDisplay], [DisplayOrder]) VALUES (8, 'ND', 'Non-Dim', 8);
INSERT INTO [CSLoadType] ([LoadTypeNumber], [Abbrev], [CSDisplay], [DisplayOrder]) VALUES (0, 'N/U', 'Not Used', 9);

-- Wallstation and remote models (accessory addresses 1..15), from the accessory editor, the wizard,
-- the online accessory view and the transfer's accessory programming. Picture is the model's cell in
-- the 32-cell picture strip "models.png" (cell 0 blank, cell 9 the programming interface). Family
-- below 0 hides a model from the lists; model 37 (unrecognised accessories) is never offered.
-- CaptionDisplay heads the model's button list (model 35 groups its buttons).
CREATE TABLE [Remotes] (
    [ID] SHORT,
    [Catalog] TEXT(32),
    [Description] TEXT(64),
    [Picture] SHORT,
    [Family] SHORT,
    [RemotesOrder] SHORT,
    [FunctionSummary] TEXT(255),
    [CaptionDisplay] TEXT(16)
);
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (0, 'None', Null, 0, 0, 0, Null, 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (1, 'WSQTV-2B', 'Two-button wallstation', 1, 1, 1, 'On / Off; Scene / Off; Sequence Start / Stop; Time Clock On / Off', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (2, 'WSQTV-2B-SL', 'Two-button wallstation, slim line', 2, 1, 2, 'On / Off; Scene / Off', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (3, 'WSQTV-4B', 'Four-button scene wallstation', 3, 1, 3, '4 Scenes', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (4, 'WSQTV-5B', 'Five-button scene wallstation', 4, 1, 4, '5 Scenes; 4 Scenes + Off', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (5, 'WSQTV-8B', 'Eight-button scene wallstation', 5, 1, 5, '8 Scenes; Scenes 9 - 16', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (7, 'WSQTV-RL', 'Raise/lower wallstation', 7, 1, 7, 'Raise / Lower', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (8, 'QTV-MV', 'Master control wallstation, up to five buttons', 8, 1, 12, 'Master On / Off; Super Sequence Control; Master Lockout', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (10, 'WSQTV-KS', 'Keyswitch wallstation', 10, 1, 13, 'Keyswitch On / Off; Keyswitch Scene', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (11, 'WSQTV-AO', 'All on / all off wallstation', 11, 1, 14, 'All On; All Off', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (12, 'QTV-IR', 'Infrared receiver', 12, 1, 15, 'IR Scenes 1 - 8; IR Scenes 9 - 16', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (13, 'QTV-HH', 'Hand-held infrared remote', 13, 1, 16, 'Hand-held Remote', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (14, 'WSQTV-OCC', 'Occupancy sensor interface', 14, 1, 17, 'Occupancy On / Off; Vacancy Off Only', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (15, 'WSQTV-DLS', 'Daylight sensor interface', 15, 1, 18, 'Daylight Harvesting; Daylight On / Off', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (16, 'WSQTV-CCI', 'Contact closure input', 16, 1, 19, 'Contact Closure Scene; Contact Closure On / Off', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (17, 'WSQTV-RLM', 'Multi-zone raise/lower wallstation', 17, 1, 8, 'Multi-zone Raise / Lower', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (18, 'WSQTV-3RL', 'Three-button raise/lower wallstation', 18, 1, 9, 'Master Raise / Lower; Preset, Raise / Lower', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (35, 'WSQTV-6G', 'Six-group wallstation', 6, 1, 6, '6 Zone Groups; 3 Groups On / Off', 'Group');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (36, 'WSQTV-1B', 'One-button wallstation (discontinued)', 20, -1, 20, 'On / Off', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (37, 'Unknown', 'Accessory control not recognized by this software', 21, 0, 99, 'Unknown', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (38, 'WK-3BT', 'Three-button programmable keypad', 22, 1, 10, 'Raise/lower of chosen zones, with scenes, on/off, toggles, presets, shades or two groups', 'Button');
INSERT INTO [Remotes] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (39, 'WK-2BT', 'Two-group programmable keypad', 23, 1, 11, 'Two Group Raise / Lower', 'Group');

-- Interface (controller) models (accessory addresses 17..24), from the accessory editor's Controllers
-- page, the online controllers tab and the transfer. Model 5 (relays per control unit) is the model
-- whose relays are assigned by unit columns; models 4 and 5 are the same relay interface set to zone
-- or scene mode; model 2 (unrecognised controllers) is never offered.
CREATE TABLE [Interfaces] (
    [ID] SHORT,
    [Catalog] TEXT(32),
    [Description] TEXT(64),
    [Picture] SHORT,
    [Family] SHORT,
    [RemotesOrder] SHORT,
    [FunctionSummary] TEXT(255),
    [CaptionDisplay] TEXT(16)
);
INSERT INTO [Interfaces] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (0, 'None', Null, 0, 0, 0, Null, 'Button');
INSERT INTO [Interfaces] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (1, 'QTV-SHC', 'Shade controller', 24, 1, 1, '2 Shades; 2 Shades with Presets; 4 Shades; 4 Shades with Presets; 3 Shades; Drapery Track', 'Shade');
INSERT INTO [Interfaces] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (2, 'Unknown', 'Controller not recognized by this software', 21, 0, 99, 'Unknown', 'Button');
INSERT INTO [Interfaces] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (3, 'QTV-GW', 'Gateway interface', 25, 1, 4, 'Gateway', 'Channel');
INSERT INTO [Interfaces] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (4, 'QTV-RLO (Zone)', 'Relay output interface, zone mode', 26, 1, 2, '4 Relays, Zone Mode', 'Relay');
INSERT INTO [Interfaces] ([ID], [Catalog], [Description], [Picture], [Family], [RemotesOrder], [FunctionSummary], [CaptionDisplay]) VALUES (5, 'QTV-RLO (Scene)', 'Relay output interface, scene mode', 27, 1, 3, 'Relays follow Scenes 1 - 4; Relays follow Scenes 5 - 8; Relays follow Scenes 9 - 12; Relays follow Scenes 13 - 16', 'Relay');

-- Accessory functions, from the accessory editors, the online views, the transfer and the read-back.
-- ButtsToDefine: -1 one row standing for the whole keypad, 0 no row, n buttons 1..n. DIPsetting
-- tells functions of one reply code apart by the accessory's reported switch setting. The editors
-- treat 4, 65, 66 and 69..78 as raise/lower functions (zones chosen per unit).
CREATE TABLE [Functions] (
    [ID] SHORT,
    [Function] TEXT(48),
    [ButtsToDefine] SHORT,
    [DIPsetting] SHORT,
    [CaptionDisplay] TEXT(96)
);
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (1, 'On / Off', -1, 0, 'Button 1 turns the units on, button 2 off');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (2, 'Scene / Off', -1, 2, 'Button 1 selects the scene, button 2 turns off');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (3, 'Sequence Start / Stop', -1, 1, 'Starts and stops the super sequence');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (4, 'Raise / Lower', -1, 0, 'Raises and lowers the chosen zones');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (5, 'Time Clock On / Off', -1, 3, 'Switches the time-clock events on and off');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (10, '5 Scenes', 5, 0, 'Buttons 1 to 5 select scenes 1 to 5');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (11, '4 Scenes + Off', 5, 2, 'Buttons 1 to 4 select scenes 1 to 4, button 5 turns off');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (12, '4 Scenes', 4, 0, 'Buttons 1 to 4 select scenes 1 to 4');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (13, '8 Scenes', 8, 0, 'Buttons 1 to 8 select scenes 1 to 8');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (14, 'Scenes 9 - 16', 8, 1, 'Buttons 1 to 8 select scenes 9 to 16');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (15, '6 Zone Groups', 6, 0, 'Each button toggles its group of units');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (16, '3 Groups On / Off', 6, 1, 'Button pairs turn three groups on and off');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (20, 'Master On / Off', -1, 0, 'Turns the whole system on and off');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (21, 'Super Sequence Control', -1, 12, 'Starts, pauses and resumes the super sequence');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (22, 'Master Lockout', -1, 4, 'Locks out the other accessory controls');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (23, 'Keyswitch On / Off', -1, 0, 'The key turns the units on and off');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (24, 'Keyswitch Scene', -1, 1, 'The key selects the scene and turns off');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (25, 'All On', -1, 0, 'Turns every zone fully on');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (26, 'All Off', -1, 1, 'Turns every zone off');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (27, 'IR Scenes 1 - 8', -1, 0, 'Infrared buttons select scenes 1 to 8');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (28, 'IR Scenes 9 - 16', -1, 1, 'Infrared buttons select scenes 9 to 16');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (29, 'Hand-held Remote', -1, 0, 'Scenes, off and raise/lower from the hand-held remote');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (30, 'Occupancy On / Off', -1, 0, 'Occupancy turns on, vacancy turns off');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (31, 'Vacancy Off Only', -1, 1, 'Vacancy turns off; on by hand');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (32, 'Daylight Harvesting', -1, 0, 'Dims the zones with the daylight level');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (33, 'Daylight On / Off', -1, 1, 'Turns the zones on and off with the daylight level');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (34, 'Contact Closure Scene', -1, 0, 'A closed contact selects the scene');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (35, 'Contact Closure On / Off', -1, 1, 'The contact turns the units on and off');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (65, 'Raise / Lower Zones', -1, 0, 'Raises and lowers the chosen zones');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (66, 'Multi-zone Raise / Lower', -1, 0, 'Raises and lowers the chosen zones of several units');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (69, 'Scene 1, Raise / Lower', -1, 0, 'Selects scene 1 and raises and lowers the chosen zones');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (70, 'Scenes 1 - 2, Raise / Lower', -1, 0, 'Selects scenes 1 and 2 and raises and lowers the chosen zones');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (71, 'On / Off, Raise / Lower', -1, 0, 'Turns on and off and raises and lowers the chosen zones');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (72, 'Master Raise / Lower', -1, 0, 'Raises and lowers the chosen zones together');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (73, 'Preset, Raise / Lower', -1, 0, 'Recalls the preset and raises and lowers the chosen zones');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (74, 'Scene Toggle, Raise / Lower', -1, 0, 'Toggles the scene and raises and lowers the chosen zones');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (75, 'Zone Toggle, Raise / Lower', -1, 0, 'Toggles the chosen zones and raises and lowers them');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (76, 'Shade Open / Close, Raise / Lower', -1, 0, 'Opens and closes shades and raises and lowers the chosen zones');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (77, 'Two Group Raise / Lower', 2, 0, 'Raises and lowers two groups of zones');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (78, 'Two Group Scene, Raise / Lower', 2, 0, 'Selects scenes and raises and lowers two groups of zones');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (80, '2 Shades', 2, 0, 'Two shades, open and close');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (81, '2 Shades with Presets', 2, 4, 'Two shades with three preset positions');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (82, '4 Shades', 4, 8, 'Four shades, open and close');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (83, '4 Shades with Presets', 4, 12, 'Four shades with three preset positions');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (84, 'Drapery Track', 1, 16, 'One drapery track, open and close');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (86, '3 Shades', 3, 11, 'Three shades, open and close');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (87, '4 Relays, Zone Mode', 4, 0, 'Each relay follows one zone');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (88, 'Gateway', -1, 0, 'Passes one zone to the connected system');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (90, 'Relays follow Scenes 1 - 4', -1, 0, 'Relays 1 to 4 close with scenes 1 to 4 of the units');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (91, 'Relays follow Scenes 5 - 8', -1, 1, 'Relays 1 to 4 close with scenes 5 to 8 of the units');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (92, 'Relays follow Scenes 9 - 12', -1, 2, 'Relays 1 to 4 close with scenes 9 to 12 of the units');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (93, 'Relays follow Scenes 13 - 16', -1, 3, 'Relays 1 to 4 close with scenes 13 to 16 of the units');
INSERT INTO [Functions] ([ID], [Function], [ButtsToDefine], [DIPsetting], [CaptionDisplay]) VALUES (99, 'Unknown', 0, 0, 'Not programmable by this software');

-- The functions each wallstation model offers, with the reply code (":rru") an accessory of that model
-- set to that function gives; the device link, the transfer and the read-back find the model by the
-- code and the function by the code and the DIP setting. 255 marks what this software cannot program.
-- The wizard takes the function with RFOrder 1.
CREATE TABLE [RemoteFunction] (
    [RemoteID] SHORT,
    [FunctionID] SHORT,
    [rruResponse] SHORT,
    [RFOrder] SHORT
);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (1, 1, 0, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (1, 2, 0, 2);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (1, 3, 0, 3);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (1, 5, 0, 4);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (2, 1, 1, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (2, 2, 1, 2);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (3, 12, 2, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (4, 10, 3, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (4, 11, 3, 2);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (5, 13, 34, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (5, 14, 34, 2);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (7, 4, 8, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (8, 20, 5, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (8, 21, 5, 2);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (8, 22, 5, 3);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (10, 23, 9, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (10, 24, 9, 2);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (11, 25, 12, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (11, 26, 12, 2);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (12, 27, 16, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (12, 28, 16, 2);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (13, 29, 17, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (14, 30, 32, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (14, 31, 32, 2);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (15, 32, 33, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (15, 33, 33, 2);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (16, 34, 37, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (16, 35, 37, 2);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (17, 66, 128, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (18, 72, 66, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (18, 73, 67, 2);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (35, 15, 36, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (35, 16, 36, 2);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (36, 1, 11, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (37, 99, 255, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (38, 65, 49, 1);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (38, 69, 50, 2);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (38, 70, 51, 3);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (38, 71, 52, 4);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (38, 74, 53, 5);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (38, 75, 54, 6);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (38, 76, 65, 7);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (38, 72, 81, 8);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (38, 73, 82, 9);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (38, 78, 98, 10);
INSERT INTO [RemoteFunction] ([RemoteID], [FunctionID], [rruResponse], [RFOrder]) VALUES (39, 77, 97, 1);

-- The functions each interface model offers, with the interface's reply code, as for RemoteFunction.
CREATE TABLE [InterfaceFunction] (
    [InterfaceID] SHORT,
    [FunctionID] SHORT,
    [rruResponse] SHORT,
    [RFOrder] SHORT
);
INSERT INTO [InterfaceFunction] ([InterfaceID], [FunctionID], [rruResponse], [RFOrder]) VALUES (1, 80, 113, 1);
INSERT INTO [InterfaceFunction] ([InterfaceID], [FunctionID], [rruResponse], [RFOrder]) VALUES (1, 81, 113, 2);
INSERT INTO [InterfaceFunction] ([InterfaceID], [FunctionID], [rruResponse], [RFOrder]) VALUES (1, 82, 113, 3);
INSERT INTO [InterfaceFunction] ([InterfaceID], [FunctionID], [rruResponse], [RFOrder]) VALUES (1, 83, 113, 4);
INSERT INTO [InterfaceFunction] ([InterfaceID], [FunctionID], [rruResponse], [RFOrder]) VALUES (1, 86, 113, 5);
INSERT INTO [InterfaceFunction] ([InterfaceID], [FunctionID], [rruResponse], [RFOrder]) VALUES (1, 84, 113, 6);
INSERT INTO [InterfaceFunction] ([InterfaceID], [FunctionID], [rruResponse], [RFOrder]) VALUES (2, 99, 255, 1);
INSERT INTO [InterfaceFunction] ([InterfaceID], [FunctionID], [rruResponse], [RFOrder]) VALUES (3, 88, 114, 1);
INSERT INTO [InterfaceFunction] ([InterfaceID], [FunctionID], [rruResponse], [RFOrder]) VALUES (4, 87, 112, 1);
INSERT INTO [InterfaceFunction] ([InterfaceID], [FunctionID], [rruResponse], [RFOrder]) VALUES (5, 90, 96, 1);
INSERT INTO [InterfaceFunction] ([InterfaceID], [FunctionID], [rruResponse], [RFOrder]) VALUES (5, 91, 96, 2);
INSERT INTO [InterfaceFunction] ([InterfaceID], [FunctionID], [rruResponse], [RFOrder]) VALUES (5, 92, 96, 3);
INSERT INTO [InterfaceFunction] ([InterfaceID], [FunctionID], [rruResponse], [RFOrder]) VALUES (5, 93, 96, 4);

-- Texts shown for the buttons of a function (button grids and the accessory report); GroupNum is the
-- button number, -1 the row standing for the whole keypad.
CREATE TABLE [BtnGroupDisplay] (
    [FunctionID] SHORT,
    [GroupNum] SHORT,
    [Display] TEXT(32),
    [CaptionDisplay] TEXT(32)
);
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (1, -1, 'ON/OFF', 'On / Off');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (2, -1, 'SCENE/OFF', 'Scene / Off');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (3, -1, 'START/STOP', 'Sequence Start / Stop');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (4, -1, 'RAISE/LOWER', 'Raise / Lower');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (5, -1, 'TIME CLOCK ON/OFF', 'Time Clock On / Off');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (10, 1, 'SCENE 1', '5 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (10, 2, 'SCENE 2', '5 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (10, 3, 'SCENE 3', '5 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (10, 4, 'SCENE 4', '5 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (10, 5, 'SCENE 5', '5 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (11, 1, 'SCENE 1', '4 Scenes + Off');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (11, 2, 'SCENE 2', '4 Scenes + Off');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (11, 3, 'SCENE 3', '4 Scenes + Off');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (11, 4, 'SCENE 4', '4 Scenes + Off');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (11, 5, 'OFF', '4 Scenes + Off');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (12, 1, 'SCENE 1', '4 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (12, 2, 'SCENE 2', '4 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (12, 3, 'SCENE 3', '4 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (12, 4, 'SCENE 4', '4 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (13, 1, 'SCENE 1', '8 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (13, 2, 'SCENE 2', '8 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (13, 3, 'SCENE 3', '8 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (13, 4, 'SCENE 4', '8 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (13, 5, 'SCENE 5', '8 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (13, 6, 'SCENE 6', '8 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (13, 7, 'SCENE 7', '8 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (13, 8, 'SCENE 8', '8 Scenes');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (14, 1, 'SCENE 9', 'Scenes 9 - 16');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (14, 2, 'SCENE 10', 'Scenes 9 - 16');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (14, 3, 'SCENE 11', 'Scenes 9 - 16');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (14, 4, 'SCENE 12', 'Scenes 9 - 16');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (14, 5, 'SCENE 13', 'Scenes 9 - 16');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (14, 6, 'SCENE 14', 'Scenes 9 - 16');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (14, 7, 'SCENE 15', 'Scenes 9 - 16');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (14, 8, 'SCENE 16', 'Scenes 9 - 16');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (15, 1, 'GROUP 1', '6 Zone Groups');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (15, 2, 'GROUP 2', '6 Zone Groups');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (15, 3, 'GROUP 3', '6 Zone Groups');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (15, 4, 'GROUP 4', '6 Zone Groups');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (15, 5, 'GROUP 5', '6 Zone Groups');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (15, 6, 'GROUP 6', '6 Zone Groups');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (16, 1, 'GROUP 1 ON', '3 Groups On / Off');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (16, 2, 'GROUP 1 OFF', '3 Groups On / Off');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (16, 3, 'GROUP 2 ON', '3 Groups On / Off');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (16, 4, 'GROUP 2 OFF', '3 Groups On / Off');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (16, 5, 'GROUP 3 ON', '3 Groups On / Off');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (16, 6, 'GROUP 3 OFF', '3 Groups On / Off');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (77, 1, 'GROUP 1', 'Two Group Raise / Lower');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (77, 2, 'GROUP 2', 'Two Group Raise / Lower');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (78, 1, 'GROUP 1', 'Two Group Scene, Raise / Lower');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (78, 2, 'GROUP 2', 'Two Group Scene, Raise / Lower');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (80, 1, 'SHADE 1', '2 Shades');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (80, 2, 'SHADE 2', '2 Shades');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (81, 1, 'SHADE 1', '2 Shades with Presets');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (81, 2, 'SHADE 2', '2 Shades with Presets');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (82, 1, 'SHADE 1', '4 Shades');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (82, 2, 'SHADE 2', '4 Shades');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (82, 3, 'SHADE 3', '4 Shades');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (82, 4, 'SHADE 4', '4 Shades');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (83, 1, 'SHADE 1', '4 Shades with Presets');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (83, 2, 'SHADE 2', '4 Shades with Presets');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (83, 3, 'SHADE 3', '4 Shades with Presets');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (83, 4, 'SHADE 4', '4 Shades with Presets');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (86, 1, 'SHADE 1', '3 Shades');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (86, 2, 'SHADE 2', '3 Shades');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (86, 3, 'SHADE 3', '3 Shades');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (84, 1, 'DRAPERY', 'Drapery Track');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (87, 1, 'RELAY 1', '4 Relays, Zone Mode');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (87, 2, 'RELAY 2', '4 Relays, Zone Mode');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (87, 3, 'RELAY 3', '4 Relays, Zone Mode');
INSERT INTO [BtnGroupDisplay] ([FunctionID], [GroupNum], [Display], [CaptionDisplay]) VALUES (87, 4, 'RELAY 4', '4 Relays, Zone Mode');
