-- Demo database of a taxi and transport dispatch office.
-- Every row is derived from its row number, so the file builds the same
-- database on every machine.
PRAGMA journal_mode = DELETE;
BEGIN;

CREATE TABLE bedrijven (
  bdr_id INTEGER PRIMARY KEY AUTOINCREMENT,
  bdr_bedrijfsnaam VARCHAR(50),
  bdr_straat VARCHAR(50),
  bdr_huisnummer VARCHAR(10),
  bdr_stad VARCHAR(50),
  bdr_postcode VARCHAR(10),
  bdr_btwnummer VARCHAR(20),
  bdr_email VARCHAR(150),
  bdr_telefoon VARCHAR(50),
  bdr_actief INTEGER,
  bdr_tosid VARCHAR(10),
  bdr_postmaster VARCHAR(150),
  bdr_temp VARCHAR(40),
  bdr_start DATETIME,
  bdr_verval DATETIME,
  bdr_demo INTEGER,
  bdr_xmltag INTEGER,
  bdr_bankrelatie VARCHAR(50),
  bdr_kvk VARCHAR(50),
  bdr_vervaldagen INTEGER,
  bdr_factuurmail INTEGER,
  bdr_logo VARCHAR(254),
  bdr_pincode VARCHAR(55),
  bdr_bank_incas VARCHAR(10),
  bdr_bank_houder VARCHAR(35),
  bdr_basis INTEGER,
  bdr_vektis INTEGER,
  bdr_clieop INTEGER,
  bdr_school INTEGER,
  bdr_datacom INTEGER,
  bdr_extra INTEGER,
  bdr_online_rit INTEGER,
  bdr_sms INTEGER,
  bdr_teller INTEGER,
  bdr_factuur_layout VARCHAR(254),
  bdr_order_layout VARCHAR(254),
  bdr_smtp_server VARCHAR(150),
  bdr_smtp_web_poort INTEGER,
  bdr_smtp_web_inlognaam VARCHAR(50),
  bdr_smtp_web_paswoord VARCHAR(50),
  bdr_voorwaarden VARCHAR(254),
  bdr_voorwaarden_sturen INTEGER,
  bdr_smtp_inloggen INTEGER,
  bdr_verhuur_layout VARCHAR(254),
  bdr_verhuur_voorwaarden VARCHAR(254),
  bdr_verhuur_voorwaarden_sturen INTEGER
);

INSERT INTO bedrijven VALUES
 (1, 'Taxi Centrale Vechtdal B.V.', 'Stationsweg', '12a', 'Ommen', '7731 AK', 'NL812345678B01',
  'info@taxivechtdal.nl', '0529-451200', 1, 'TOS001', 'post@taxivechtdal.nl', NULL,
  '2019-01-01 00:00:00', '2027-12-31 00:00:00', 0, 1, 'Rabobank Vechtdal', '05081234', 30, 1,
  'logo_vechtdal.bmp', NULL, 'NL91RABO', 'Taxi Centrale Vechtdal', 1, 1, 0, 1, 0, 0, 1, 1, 1204,
  'FACTUUR.KR3', 'ORDER.KR3', 'smtp.taxivechtdal.nl', 587, 'facturen', 'geheim', 'voorwaarden.pdf', 1, 1,
  'VERHUUR.KR3', 'verhuurvoorwaarden.pdf', 0),
 (2, 'Zorgvervoer Salland', 'Industrieweg', '4', 'Raalte', '8102 GZ', 'NL856677889B01',
  'planning@zorgvervoersalland.nl', '0572-360400', 1, 'TOS002', NULL, NULL,
  '2021-03-15 00:00:00', '2027-03-15 00:00:00', 0, 2, 'ING Bank', '05099887', 14, 0,
  NULL, NULL, 'NL20INGB', 'Zorgvervoer Salland', 1, 1, 1, 1, 0, 0, 0, 1, 388,
  'FACTUUR.KR3', 'ORDER.KR3', NULL, 25, NULL, NULL, NULL, 0, 0,
  NULL, NULL, 0);

CREATE TABLE DatabaseInstellingen (
  dat_id INTEGER PRIMARY KEY AUTOINCREMENT,
  dat_versie VARCHAR(10),
  dat_datum DATETIME
);
INSERT INTO DatabaseInstellingen (dat_versie, dat_datum) VALUES ('9.0.1', '2026-06-01 00:00:00');

CREATE TABLE plaatsen (plt_id INTEGER PRIMARY KEY, plt_naam VARCHAR(50), plt_postcode VARCHAR(10));
INSERT INTO plaatsen VALUES
 (1,'Ommen','7731'),(2,'Dalfsen','7721'),(3,'Hardenberg','7772'),(4,'Raalte','8102'),
 (5,'Zwolle','8011'),(6,'Deventer','7411'),(7,'Hellendoorn','7447'),(8,'Nijverdal','7441'),
 (9,'Lemelerveld','8151'),(10,'Vilsteren','7734'),(11,'Lemele','7466'),(12,'Balkbrug','7707'),
 (13,'Staphorst','7951'),(14,'Heino','8141'),(15,'Wijhe','8131'),(16,'Olst','8121'),
 (17,'Almelo','7607'),(18,'Enschede','7511'),(19,'Kampen','8261'),(20,'Coevorden','7741');

CREATE TABLE straten (str_id INTEGER PRIMARY KEY, str_naam VARCHAR(50));
INSERT INTO straten VALUES
 (1,'Kerkstraat'),(2,'Stationsweg'),(3,'Dorpsstraat'),(4,'Molenweg'),(5,'Schoolstraat'),
 (6,'Julianastraat'),(7,'Beatrixlaan'),(8,'Vechtkade'),(9,'Zwolseweg'),(10,'Hammerweg'),
 (11,'Eikenlaan'),(12,'Berkenweg'),(13,'Brinkstraat'),(14,'Markt'),(15,'Nieuwstraat'),
 (16,'Burgemeester Schuitemaker-laan'),(17,'Wilhelminastraat'),(18,'Hoofdstraat'),
 (19,'Sallandsweg'),(20,'Ziekenhuisweg');

CREATE TABLE klanten (
  kla_id INTEGER PRIMARY KEY AUTOINCREMENT,
  kla_naam VARCHAR(60),
  kla_adres VARCHAR(60),
  kla_postcode VARCHAR(10),
  kla_plaats VARCHAR(50),
  kla_telefoon VARCHAR(20),
  kla_soort VARCHAR(20),
  kla_email VARCHAR(100),
  kla_debiteurnr INTEGER
);
INSERT INTO klanten (kla_id, kla_naam, kla_soort) VALUES
 (1,'J. de Vries','Particulier'),(2,'A. Jansen-Bakker','Particulier'),(3,'Gemeente Ommen','Gemeente'),
 (4,'M. van den Berg','Particulier'),(5,'Isala Ziekenhuis','Zorginstelling'),(6,'H. Bosch','Particulier'),
 (7,'Stichting Carinova','Zorginstelling'),(8,'P. Visser','Particulier'),(9,'Bouwbedrijf Nijhuis B.V.','Zakelijk'),
 (10,'G. Mulder','Particulier'),(11,'Zilveren Kruis Zorgverzekeringen','Zorgverzekeraar'),(12,'R. Smit','Particulier'),
 (13,'W. Meijer-Dekker','Particulier'),(14,'Basisschool De Vlinder','School'),(15,'K. de Boer','Particulier'),
 (16,'Van der Linde Transport','Zakelijk'),(17,'E. Hendriks','Particulier'),(18,'T. van Dijk','Particulier'),
 (19,'Gemeente Dalfsen','Gemeente'),(20,'B. Kok','Particulier'),(21,'L. Brouwer','Particulier'),
 (22,'Hotel De Zon','Zakelijk'),(23,'S. Groen','Particulier'),(24,'N. Peters','Particulier'),
 (25,'Dialysecentrum Zwolle','Zorginstelling'),(26,'F. Schouten','Particulier'),(27,'D. Huisman','Particulier'),
 (28,'Menzis','Zorgverzekeraar'),(29,'C. Vos','Particulier'),(30,'Y. Koster-Wolters','Particulier');
UPDATE klanten SET
  kla_adres = (SELECT str_naam FROM straten WHERE str_id = 1 + (kla_id * 7) % 20) || ' ' || (1 + (kla_id * 17) % 120),
  kla_plaats = (SELECT plt_naam FROM plaatsen WHERE plt_id = 1 + (kla_id * 3) % 20),
  kla_postcode = (SELECT plt_postcode FROM plaatsen WHERE plt_id = 1 + (kla_id * 3) % 20)
                 || ' ' || char(65 + kla_id % 26) || char(65 + (kla_id * 5) % 26),
  kla_telefoon = '06-' || (20000000 + kla_id * 1234567 % 79999999),
  kla_email = CASE WHEN kla_id % 3 = 0 THEN NULL
                   ELSE lower(replace(replace(kla_naam, ' ', ''), '.', '')) || '@voorbeeld.nl' END,
  kla_debiteurnr = 10000 + kla_id;

CREATE TABLE chauffeurs (
  chf_id INTEGER PRIMARY KEY AUTOINCREMENT,
  chf_voornaam VARCHAR(30),
  chf_achternaam VARCHAR(40),
  chf_telefoon VARCHAR(20),
  chf_indienst DATE,
  chf_rijbewijs VARCHAR(10)
);
INSERT INTO chauffeurs VALUES
 (1,'Henk','Wolters','06-12345671','2012-04-01','B, D1'),
 (2,'Gerrit','Nijenhuis','06-12345672','2015-09-15','B'),
 (3,'Anja','Kremer','06-12345673','2018-01-08','B, D1'),
 (4,'Bert','ter Horst','06-12345674','2010-06-01','B, D'),
 (5,'Marieke','Lubbers','06-12345675','2020-02-17','B'),
 (6,'Jan','Slot','06-12345676','2016-11-01','B, D1'),
 (7,'Fatima','El Amrani','06-12345677','2021-05-03','B'),
 (8,'Dirk','Kampman','06-12345678','2009-03-23','B, D'),
 (9,'Ingrid','Veldhuis','06-12345679','2019-08-12','B'),
 (10,'Ruud','van Ommen','06-12345680','2022-10-10','B, D1'),
 (11,'Sanne','Oosterhof','06-12345681','2023-03-01','B'),
 (12,'Kees','Dijkstra','06-12345682','2014-07-07','B, D');

CREATE TABLE voertuigen (
  vtg_id INTEGER PRIMARY KEY AUTOINCREMENT,
  vtg_kenteken VARCHAR(10),
  vtg_merk VARCHAR(30),
  vtg_model VARCHAR(30),
  vtg_soort VARCHAR(20),
  vtg_zitplaatsen INTEGER,
  vtg_bouwjaar INTEGER
);
INSERT INTO voertuigen VALUES
 (1,'G-123-KT','Toyota','Prius','Taxi',4,2021),
 (2,'H-456-RB','Mercedes-Benz','E-Klasse','Taxi',4,2022),
 (3,'J-789-VX','Volkswagen','Crafter','Rolstoelbus',8,2020),
 (4,'K-012-ZP','Ford','Transit','Personenbus',8,2019),
 (5,'L-345-GH','Skoda','Octavia','Taxi',4,2023),
 (6,'N-678-DS','Mercedes-Benz','Vito','Personenbus',7,2022),
 (7,'P-901-BN','Volkswagen','Caddy','Rolstoelbus',4,2021),
 (8,'R-234-LM','Tesla','Model 3','Taxi',4,2024),
 (9,'S-567-FT','Kia','e-Niro','Taxi',4,2023),
 (10,'T-890-XJ','Renault','Master','Rolstoelbus',8,2018);

CREATE TABLE ritten (
  rit_id INTEGER PRIMARY KEY AUTOINCREMENT,
  rit_datum DATE,
  rit_tijd TIME,
  rit_klant INTEGER REFERENCES klanten(kla_id),
  rit_chauffeur INTEGER REFERENCES chauffeurs(chf_id),
  rit_voertuig INTEGER REFERENCES voertuigen(vtg_id),
  rit_ophaaladres VARCHAR(60),
  rit_ophaalplaats VARCHAR(50),
  rit_bestemming VARCHAR(60),
  rit_bestemmingplaats VARCHAR(50),
  rit_personen INTEGER,
  rit_km NUMERIC(8,1),
  rit_prijs_excl NUMERIC(10,2),
  rit_btw NUMERIC(10,2),
  rit_prijs_incl NUMERIC(10,2),
  rit_betaalwijze VARCHAR(20),
  rit_gefactureerd INTEGER,
  rit_opmerking VARCHAR(200)
);

-- 4,000 rides from 1 July to 31 December 2026.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)
INSERT INTO ritten (rit_id, rit_datum, rit_tijd, rit_klant, rit_chauffeur, rit_voertuig,
                    rit_ophaaladres, rit_ophaalplaats, rit_bestemming, rit_bestemmingplaats,
                    rit_personen, rit_km, rit_betaalwijze, rit_opmerking)
SELECT i,
       date('2026-07-01', '+' || ((i - 1) * 184 / 4000) || ' days'),
       printf('%02d:%02d', 6 + ((i * 37) % 960) / 60, ((i * 37) % 960) % 60),
       1 + (i * 13 + i / 7) % 30,
       1 + (i * 5 + i / 11) % 12,
       1 + (i * 3 + i / 13) % 10,
       (SELECT str_naam FROM straten WHERE str_id = 1 + (i * 11) % 20) || ' ' || (1 + (i * 29) % 150),
       (SELECT plt_naam FROM plaatsen WHERE plt_id = 1 + (i * 7) % 20),
       (SELECT str_naam FROM straten WHERE str_id = 1 + (i * 17 + 3) % 20) || ' ' || (1 + (i * 31) % 90),
       (SELECT plt_naam FROM plaatsen WHERE plt_id = 1 + (i * 13 + 5) % 20),
       1 + (i % 7 = 0) + (i % 11 = 0) * 2,
       round(2.5 + ((i * 7919) % 563) / 10.0, 1),
       CASE i % 5 WHEN 0 THEN 'Contant' WHEN 1 THEN 'Pin' WHEN 4 THEN 'Creditcard' ELSE 'Op rekening' END,
       CASE WHEN i % 23 = 0 THEN 'Rolstoel mee' WHEN i % 37 = 0 THEN 'Bellen bij aankomst' ELSE NULL END
FROM n;

UPDATE ritten SET rit_prijs_excl = round(4.50 + rit_km * 2.35, 2);
UPDATE ritten SET rit_btw = round(rit_prijs_excl * 0.09, 2);
UPDATE ritten SET rit_prijs_incl = rit_prijs_excl + rit_btw;
UPDATE ritten SET rit_gefactureerd = CASE WHEN rit_betaalwijze = 'Op rekening' AND rit_datum < '2026-11-01' THEN 1 ELSE 0 END;

CREATE INDEX ritten_datum ON ritten (rit_datum);
CREATE INDEX ritten_klant ON ritten (rit_klant);
CREATE INDEX ritten_chauffeur ON ritten (rit_chauffeur);

COMMIT;
