#pragma once
#include "dataset/dataset.h"

#include <QObject>
#include <QString>

// Handlers of the attendance screen for the datasets of its order data module.
// The attendance screen implements them and registers itself with setOpen while
// it runs; the module calls them only while its owner is that open screen.
// A handler may throw SilentAbort (or TmError) to stop a post or a delete.
class AttendanceEvents {
public:
    virtual ~AttendanceEvents();

    virtual void CDS_PedidoAfterInsert(DataSet &) {}
    virtual void CDS_PedidoBeforePost(DataSet &) {}
    virtual void CDS_TempItemPedidoBeforePost(DataSet &) {}
    virtual void CDS_TempItemPedidoAfterPost(DataSet &) {}
    virtual void CDS_TempItemPedidoAfterOpen(DataSet &) {}
    virtual void CDS_TempItemPedidoAfterScroll(DataSet &) {}
    virtual void Q_TempItemPedidoBeforeOpen(DataSet &) {}
    virtual void Q_TempItemPedidoAfterScroll(DataSet &) {}
    virtual void CDS_ItemPedidoEdicaoBeforePost(DataSet &) {}
    virtual void CDS_ItemPedidoEdicaoBeforeDelete(DataSet &) {}
    virtual void CDS_ItemDistribuicaoRedeBeforePost(DataSet &) {}
    virtual void CDS_ConsultaPrecosAfterOpen(DataSet &) {}

    // The attendance screen that is open, nullptr when none.
    static AttendanceEvents *open();
    static void setOpen(AttendanceEvents *attendance);
};

// The data module of the order being built in an attendance, with the client,
// credit and distribution datasets the attendance and the client profile show.
//
// Ownership: the owner is the QObject parent and releases the module. An
// attendance screen (an object that is an AttendanceEvents, creating the module
// from its own constructor) gets the dataset events forwarded while it is the
// open attendance, and its module empties the session's temporary items when it
// is created and when it is destroyed. A module created with no owner belongs to
// the application: its creator deletes it, and it never touches the temporary
// items.
//
// Each dataset is its own data source: screens bind to the DataSet itself.
class TDMTelemarketing : public QObject {
    Q_OBJECT
public:
    explicit TDMTelemarketing(QObject *owner = nullptr);
    ~TDMTelemarketing() override;

    // The attendance screen that owns the module, nullptr for the application.
    AttendanceEvents *attendance() const { return m_attendance; }
    // The attendance whose handlers run now: the owner while it is the open one.
    AttendanceEvents *receiver() const;

    // "Insert" (new order: temporary items) or "Edit" (existing order: its items).
    // Points CDS_Item/DTS_Item at the item set of the mode; any other text leaves
    // them empty.
    void setQueryState(const QString &state);
    QString Query_State;
    DataSet *CDS_Item = nullptr;
    DataSet *DTS_Item = nullptr;

    // Empties the temporary items of this database session.
    void limpaTempItens();

    // --- editable sets, each written to its table at every post and delete
    DataSet *CDS_Pedido;               // VANTO_VEN.PEDIDO
    DataSet *CDS_ItemPedidoEdicao;     // VANTO_VEN.ITEM_PEDIDO of one order
    DataSet *CDS_TempItemPedido;       // VANTO_CRM.TEMP_ITEM_PEDIDO of the session
    DataSet *CDS_ItemDistribuicaoRede; // VANTO_VEN.PEDIDO_DISTRIBUICAO_REDE per order item
    DataSet *CDS_UltimasCompras;       // item lines of the client's last orders

    // --- price row of an item
    DataSet *Q_PPL_TABELA_PRECO;

    // --- distribution slots of an order
    DataSet *Q_LocalizaColuna;

private:
    DataSet *dataSet(const QString &name, const QString &statement);
    void editavel(DataSet *ds, const QString &table);
    void configuraPedido();
    void configuraItens();
    void configuraTempItens();
    void configuraDistribuicao();
    void configuraUltimasCompras();

    AttendanceEvents *m_attendance = nullptr;
};

// The current order data module: the one created last that is still alive;
// nullptr when none is.
extern TDMTelemarketing *DMTelemarketing;
