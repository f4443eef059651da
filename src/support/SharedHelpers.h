#pragma once

// The holder of the in-house helper objects: one instance of each helper class, created on
// first use and kept until exit. Every caller reaches a helper through it:
//     SharedHelpers::get<QueryRunner>().openQuery(sql, query);
class SharedHelpers {
public:
    template <class Helper> static Helper& get()
    {
        static Helper instance;
        return instance;
    }
};
