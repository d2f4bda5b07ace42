#pragma once

// The blocks of the statistics page. Each lives as long as the page: a new answer redraws it,
// and what the user opened or asked to see in full stays as it was.

#include "graficos.h"
#include "tema/tamano.h"

#include <QSet>
#include <QWidget>

#include <optional>
#include <utility>

class QSpacerItem;
class QVBoxLayout;

namespace tavia {
class EnlaceCentrado;
class Rotulo;
class Texto;
} // namespace tavia

namespace tavia::jurimetria {

// The titled card every block sits in.
class Bloque : public QWidget {
    Q_OBJECT
public:
    Bloque(const QString &titulo, QWidget *contenido, QWidget *padre = nullptr);
    void setTitulo(const QString &titulo);
    QString titulo() const { return _titulo; }
    // The space between the title and the content, 12 unless a content that starts above its own
    // box (the trend chart) takes part of it.
    void setEspacioBajoElTitulo(int alto);

private:
    QString _titulo;
    Rotulo *_rotulo = nullptr;
    QVBoxLayout *_capa = nullptr;
    QSpacerItem *_espacio = nullptr;
};

// Bar rows, 11 apart; rebuilding them keeps the keyboard on the row it was on.
class ListaDeBarras : public QWidget {
    Q_OBJECT
public:
    explicit ListaDeBarras(QWidget *padre = nullptr);
    void poner(const QList<FilaDeBarra> &filas, const Abrir &abrir,
               const std::function<void(const QString &)> &alternar);
    QList<FilaDeBarras *> filas() const { return _filas; }

private:
    QVBoxLayout *_capa = nullptr;
    QList<FilaDeBarras *> _filas;
    std::optional<Tamano::Clase> _clase; // the class the rows were last measured in
};

// "Ver los N …" / "Ver sólo los primeros 10" under a block.
class EnlaceDeTodos : public QWidget {
    Q_OBJECT
public:
    EnlaceDeTodos(std::function<void()> alPulsar, QWidget *padre = nullptr);
    void poner(bool visible, const QString &texto);
    EnlaceCentrado *enlace() const { return _enlace; }

private:
    std::function<void()> _alPulsar;
    QVBoxLayout *_capa = nullptr;
    EnlaceCentrado *_enlace = nullptr;
    QString _texto;
};

class Cifras : public QWidget {
    Q_OBJECT
public:
    explicit Cifras(Abrir abrir, QWidget *padre = nullptr);
    void poner(const JurimetriaObservatorio &o);
    const QList<CajaDeCifra> &cajas() const { return _cajas; }
    QList<QWidget *> widgets() const { return _widgets; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void _acomodar();
    Abrir _abrir;
    QList<CajaDeCifra> _cajas;
    QList<QWidget *> _widgets;
    QVBoxLayout *_capa = nullptr;
    int _porFila = 0;
};

class BloqueDeTendencia : public QWidget {
    Q_OBJECT
public:
    explicit BloqueDeTendencia(Abrir abrir, QWidget *padre = nullptr);
    // Shows the block in this mode, or hides it.
    void poner(const JurimetriaObservatorio &o);
    GraficoDeTendencia *grafico() const { return _grafico; }
    Bloque *bloque() const { return _bloque; }

private:
    GraficoDeTendencia *_grafico = nullptr;
    LeyendaDeTendencia *_leyenda = nullptr;
    Bloque *_bloque = nullptr;
};

class BloqueDeCategorias : public QWidget {
    Q_OBJECT
public:
    explicit BloqueDeCategorias(Abrir abrir, QWidget *padre = nullptr);
    void poner(const JurimetriaObservatorio &o);
    ListaDeBarras *lista() const { return _lista; }
    EnlaceDeTodos *todas() const { return _todasLink; }
    // The answer has no category to show: the page leaves the block out.
    bool vacio() const { return _filas == 0; }

private:
    void _dibujar();
    Abrir _abrir;
    QList<JurimetriaGrupo> _categorias, _ramas;
    int _comparables = 0;
    QSet<QString> _abiertas;
    bool _todas = false;
    qsizetype _filas = 0;
    ListaDeBarras *_lista = nullptr;
    EnlaceDeTodos *_todasLink = nullptr;
};

class BloqueDeRanking : public QWidget {
    Q_OBJECT
public:
    BloqueDeRanking(const QString &titulo, bool casacion, Abrir abrir, QWidget *padre = nullptr);
    void poner(const QList<JurimetriaGrupo> &grupos);
    ListaDeBarras *lista() const { return _lista; }
    // No group is left to rank: the page leaves the block out.
    bool vacio() const { return _filas == 0; }

private:
    QString _titulo;
    bool _casacion{};
    Abrir _abrir;
    qsizetype _filas = 0;
    ListaDeBarras *_lista = nullptr;
};

class BloqueDeTribunales : public QWidget {
    Q_OBJECT
public:
    explicit BloqueDeTribunales(Abrir abrir, QWidget *padre = nullptr);
    void poner(const QList<JurimetriaTribunal> &tribunales, const QString &favorablesA);
    QList<ListaDeBarras *> listas() const { return _listas; }

private:
    void _dibujar();
    Abrir _abrir;
    QList<JurimetriaTribunal> _tribunales;
    QString _favorablesA;
    QSet<QString> _abiertos;
    QVBoxLayout *_capa = nullptr;
    QList<ListaDeBarras *> _listas;
    QList<std::pair<QString, EnlaceDeTodos *>> _enlaces; // each group's "Ver …" link, by its title
};

class BloqueDePonentes : public QWidget {
    Q_OBJECT
public:
    explicit BloqueDePonentes(Abrir abrir, QWidget *padre = nullptr);
    void poner(const QList<JurimetriaPonente> &ponentes, const QString &favorablesA);
    ListaDeBarras *lista() const { return _lista; }

private:
    void _dibujar();
    Abrir _abrir;
    QList<JurimetriaPonente> _ponentes;
    bool _todos = false;
    Texto *_rotulo = nullptr;
    ListaDeBarras *_lista = nullptr;
    EnlaceDeTodos *_todosLink = nullptr;
};

// A heat table in its block: the rapporteurs' or the criteria's.
class BloqueDeMapa : public QWidget {
    Q_OBJECT
public:
    enum class Clase { ponentes, criterio };
    BloqueDeMapa(Clase clase, Abrir abrir, QWidget *padre = nullptr);
    void poner(const JurimetriaObservatorio &o);
    TablaDeCalor *tabla() const { return _tabla; }
    EnlaceDeTodos *todas() const { return _todasLink; }
    // The criteria's table has no cell: the page leaves the block out.
    bool vacio() const { return _clase == Clase::criterio && _o.mapa.isEmpty(); }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void _dibujar();
    Clase _clase{};
    Abrir _abrir;
    JurimetriaObservatorio _o;
    QSet<QString> _abiertas;
    bool _todas = false;
    TablaDeCalor *_tabla = nullptr;
    QWidget *_vista = nullptr;
    EnlaceDeTodos *_todasLink = nullptr;
};

// The closing note on what the statistics are.
QWidget *descargo();

} // namespace tavia::jurimetria
