/*
 * Adds the fields of three word table layouts to a closed table, as AddField throws on an open
 * one. The call order fixes each field's index: the first field added is index 0, the next 1, and
 * so on. A label that equals the field name would be stored as an empty label.
 */
#include "data/FieldSets.h"

#include "data/MemTable.h"

void DefineDrillFields(TMemTable& table) {
    table.AddField("sorszam", TFieldType::Integer);
    table.AddField("nyelv1", TFieldType::String, 255);
    table.AddField("nyelv2", TFieldType::String, 255);
}

void DefineEditorFields(TMemTable& table) {
    table.AddField("sorszam", TFieldType::Integer);
    table.AddField("nyelv1", TFieldType::String, 255, "Első nyelv");
    table.AddField("nyelv2", TFieldType::String, 255, "Második nyelv");
    table.AddField("hanyszor", TFieldType::Integer, 0, "Hányszor?");
    table.AddField("hanyszorvolt", TFieldType::Integer);
}

void DefineCatalogueFields(TMemTable& table) {
    table.AddField("nyelv", TFieldType::String, 25);
    table.AddField("nev", TFieldType::String, 50, "Teszt neve");
    table.AddField("link", TFieldType::String, 100, "Letöltési link");
}
