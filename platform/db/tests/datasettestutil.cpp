#include "datasettestutil.h"

QString cityOf(int id)
{
    static const char *const cities[] = {"Berlin", "", "Köln", "aachen", "Bonn", "berlin", ""};
    return QString::fromUtf8(cities[id % 7]);
}

void createPeople(TDatabase &db, int count)
{
    db.execute(QStringList{"CREATE TABLE PEOPLE (", "  ID INTEGER NOT NULL,", "  NAME CHAR(40),", "  CITY CHAR(40),",
                           "  AGE INTEGER,", "  BORN TIMESTAMP,", "  NOTE BLOB(240,1),", "  FLAG CHAR(1),",
                           "  STATUS CHAR(10) DEFAULT 'neu',", "  PRIMARY KEY (ID))"});
    db.StartTransaction();
    for (int id = 1; id <= count; ++id) {
        const QString city = cityOf(id);
        db.execute("INSERT INTO PEOPLE (ID, NAME, CITY, AGE, FLAG) VALUES (:ID, :NAME, :CITY, :AGE, :FLAG)",
                   {{"ID", id},
                    {"NAME", QStringLiteral("Name%1").arg(id, 2, 10, QLatin1Char('0'))},
                    {"CITY", city.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(city)},
                    {"AGE", id * 3 % 50},
                    {"FLAG", id % 2 == 0 ? "T" : "F"}});
    }
    db.Commit();
}

QList<int> idsToEof(TDataSet &ds, const char *field)
{
    QList<int> out;
    while (!ds.Eof()) {
        out << ds.FieldByName(QString::fromLatin1(field))->AsInteger();
        ds.Next();
    }
    return out;
}
