// Client details, delivery places and contacts: the client row written as its
// changed columns, refusals reported and kept, the postcode fill, the register
// permission, the place's CNPJ rule and the phone types.
#include "controls/TsgDataControl.h"
#include "dataset/dataset.h"
#include "followup/clientdetails.h"
#include "followup/contacts.h"
#include "followup/screens/TF_TelemarketingDetalhesCliente.h"
#include "followup/screens/TF_TelemarketingTelefoneEntidade.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// Qt Test fixture for the client details screen, its delivery places and its phone contacts, all
// run against client and entity 12 through the test database.
class TestClientDetails : public QObject {
    Q_OBJECT

    static void allowRegister(bool allow)
    {
        // No WHERE clause, so every entity type's register permission flips at once; any test that
        // turns it off has to turn it back on for the tests after it.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.item_setup_entidade SET permissao_cadastro = :p"),
                                      {{QStringLiteral("p"), allow ? 1 : 0}});
    }

private slots:
    // Runs once before all the tests, so the rows it adds are shared by every test function below.
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        // Postcode 80000001 resolves to RUA XV in CURITIBA/PR, the answer the postcode test looks
        // for. Client 12's main and billing postcode is 01000000, so typing it again counts as no
        // change. setval(…, 100) makes the next place and phone ids 101 onward.
        db.exec(QStringLiteral(
            "INSERT INTO vanto_fin.cidade (id_cidade, descricao, uf) VALUES (1, 'CURITIBA', 'PR');"
            "INSERT INTO vanto_fin.cep (cep, logradouro, codigo_cidade) VALUES ('80000001', 'RUA XV', 1);"
            "INSERT INTO vanto.config_vanto (aprovacao_limite_credito, utiliza_telemarketing) VALUES (1, 1);"
            "INSERT INTO vanto_ven.tipo_entidade (id_tipo_entidade, descricao) VALUES (1, 'CLIENTE');"
            "UPDATE vanto_fin.cliente SET cep = '01000000', endereco = 'RUA A', numero = '10', bairro = 'CENTRO',"
            " cidade = 'SAO PAULO', uf = 'SP', cep_cobranca = '01000000', numero_cobranca = '20',"
            " bairro_cobranca = 'SE' WHERE codigo_cliente = 12;"
            "SELECT setval('vanto_fin.sq_local_entrega', 100), setval('vanto_ven.sq_telefone_entidade', 100);"));
        // The setup row is keyed by the cluster login in upper case. The item row below grants
        // entity type 1 the register permission that allowRegister later toggles.
        db.exec(QStringLiteral("INSERT INTO vanto_ven.setup_entidade (id_setup_entidade, username) VALUES (1, upper(:login))"),
                {{QStringLiteral("login"), TestCluster::get().login}});
        db.exec(QStringLiteral("INSERT INTO vanto_ven.item_setup_entidade (id_setup_entidade, id_tipo_entidade,"
                               " permissao_cadastro) VALUES (1, 1, 1)"));
        // The module session is opened only after every setup row above is in place.
        db.connectModule(QStringLiteral("1"));
    }

    // Only the changed address reaches the row: a credit limit changed meanwhile
    // by someone else stays, and the entity takes the main address.
    void concurrentLimitChangeSurvives()
    {
        // Loading first fixes the dataset's copy of the row, credit limit included, before the
        // outside change below.
        ClientDetails d;
        d.abre(12);
        // Written outside the dataset, as another user would. If the save sent the whole loaded
        // row, this 7777 would be overwritten by the old limit.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_fin.cliente SET limite_credito = 7777 WHERE codigo_cliente = 12"));
        d.CDS_Cliente->setValue(QStringLiteral("ENDERECO"), QStringLiteral("RUA NOVA"));
        d.grava();
        QCOMPARE(adminValue(QStringLiteral("SELECT limite_credito FROM vanto_fin.cliente WHERE codigo_cliente = 12")).toDouble(), 7777.0);
        QCOMPARE(adminValue(QStringLiteral("SELECT endereco FROM vanto_fin.cliente WHERE codigo_cliente = 12")).toString(),
                 QStringLiteral("RUA NOVA"));
        // The saved address also reaches the entity row with the same id.
        QCOMPARE(adminValue(QStringLiteral("SELECT endereco FROM vanto_ven.entidade WHERE id_entidade = 12")).toString(),
                 QStringLiteral("RUA NOVA"));
    }

    // A refused write is said with the database's message, nothing is closed and
    // the change is sent again once the cause is gone.
    void refusedWriteStaysPending()
    {
        TestDatabase &db = TestDatabase::instance();
        // The CHECK makes the database refuse a fax of RECUSADO. Its name, teste_fax, is what the
        // error dialog must carry.
        db.exec(QStringLiteral("ALTER TABLE vanto_fin.cliente ADD CONSTRAINT teste_fax CHECK (fax IS DISTINCT FROM 'RECUSADO')"));
        TF_TelemarketingDetalhesCliente screen;
        screen.codigo_cliente = 12;
        screen.show();
        // Typed into the widget so the change travels through the screen's bindings into the
        // dataset.
        QTest::keyClicks(screen.edtFax, QStringLiteral("RECUSADO"));
        {
            // The script lives only in this block. The second save below runs without one, once
            // the refusal has been seen.
            DialogScript script;
            screen.B_Grava->click();
            QCOMPARE(script.seen().size(), 1);
            QCOMPARE(script.seen().first().kind, Dialogs::Kind::Error);
            QVERIFY(script.seen().first().text.contains(QStringLiteral("teste_fax")));
        }
        // After the refusal the screen is still open, the dataset still holds the pending change
        // and the column is still null.
        QVERIFY(screen.isVisible());
        QVERIFY(screen.details()->CDS_Cliente->changeCount() > 0);
        QVERIFY(adminValue(QStringLiteral("SELECT fax FROM vanto_fin.cliente WHERE codigo_cliente = 12")).isNull());
        // Once the constraint is gone, the same pending change is sent by a plain second click,
        // and the save closes the screen.
        db.exec(QStringLiteral("ALTER TABLE vanto_fin.cliente DROP CONSTRAINT teste_fax"));
        screen.B_Grava->click();
        QVERIFY(!screen.isVisible());
        QCOMPARE(adminValue(QStringLiteral("SELECT fax FROM vanto_fin.cliente WHERE codigo_cliente = 12")).toString(),
                 QStringLiteral("RECUSADO"));
    }

    // cobranca selects the billing columns. filled says whether preencheCep reports a fill. The
    // quote row shows the postcode is matched as a value, finding nothing rather than failing.
    void postcode_data()
    {
        QTest::addColumn<bool>("cobranca");
        QTest::addColumn<QString>("cep");
        QTest::addColumn<bool>("filled");
        QTest::newRow("same postcode") << false << "01000000" << false;
        QTest::newRow("new, found") << false << "80000001" << true;
        QTest::newRow("new, unknown") << false << "99999999" << false;
        QTest::newRow("quote is a value") << false << "8000'001" << false;
        QTest::newRow("billing, found") << true << "80000001" << true;
        QTest::newRow("billing, same") << true << "01000000" << false;
    }
    void postcode()
    {
        QFETCH(bool, cobranca);
        QFETCH(QString, cep);
        QFETCH(bool, filled);
        ClientDetails d;
        d.abre(12);
        DataSet *c = d.CDS_Cliente;
        // Column suffix: empty for the main address, so CEP and NUMERO; _COBRANCA for billing, so
        // CEP_COBRANCA and NUMERO_COBRANCA.
        const QString s = cobranca ? QStringLiteral("_COBRANCA") : QString();
        // Kept so the no-fill rows can prove the number was left untouched.
        const QVariant numero = c->value(QStringLiteral("NUMERO") + s);
        c->setValue(QStringLiteral("CEP") + s, cep);
        QCOMPARE(d.preencheCep(cobranca ? ClientDetails::Endereco::Cobranca : ClientDetails::Endereco::Principal), filled);
        if (filled) {
            QCOMPARE(c->value(QStringLiteral("ENDERECO") + s).toString(), QStringLiteral("RUA XV"));
            QCOMPARE(c->value(QStringLiteral("CIDADE") + s).toString(), QStringLiteral("CURITIBA"));
            QCOMPARE(c->value(QStringLiteral("UF") + s).toString(), QStringLiteral("PR"));
            // A fill clears the number and district, since they belonged to the previous address.
            QVERIFY(c->value(QStringLiteral("NUMERO") + s).isNull());
            QVERIFY(c->value(QStringLiteral("BAIRRO") + s).isNull());
        } else {
            QCOMPARE(c->value(QStringLiteral("NUMERO") + s), numero);
        }
        // Drops the edits so nothing is written to client 12.
        c->cancel();
    }

    // Without the permission every field is read-only and nothing can be saved,
    // whatever the caller enabled before showing.
    void permission_data()
    {
        // One run with the register permission granted and one with it refused.
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed") << true;
        QTest::newRow("refused") << false;
    }
    void permission()
    {
        QFETCH(bool, allowed);
        // Set before the screen is built, since show() is expected to read it.
        allowRegister(allowed);
        TF_TelemarketingDetalhesCliente screen;
        screen.codigo_cliente = 12;
        // The group box and save button are enabled by hand before show(), so the checks prove the
        // permission wins over what the caller set.
        for (QWidget *w : {static_cast<QWidget *>(screen.GroupBox2), static_cast<QWidget *>(screen.B_Grava)})
            w->setEnabled(true);
        screen.show();
        QCOMPARE(screen.B_Grava->isEnabled(), allowed);
        QCOMPARE(screen.edtEndereco->isReadOnly(), !allowed);
        QCOMPARE(screen.edtCnpjCobranca->isReadOnly(), !allowed);
        QCOMPARE(screen.edtCep->isEnabled(), allowed);
        QCOMPARE(screen.b_adiciona->isEnabled(), allowed);
        // Screenshot only when TM_SHOTS_DIR is set, and only in the allowed row.
        if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); allowed && !dir.isEmpty())
            screen.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/detalhes-cliente.png"));
        screen.close();
        // Restores the permission for every entity type, so later tests are not left refused.
        allowRegister(true);
    }

    // A new place copies the client; its CNPJ may not stay the client's while
    // credit limits need approval.
    void placeCnpj_data()
    {
        // aprovacao goes into config_vanto.aprovacao_limite_credito. cnpj "12" equals the billing
        // CNPJ the new place copies from client 12, as checked in the modal below. Only the
        // approval row keeping that CNPJ is refused.
        QTest::addColumn<int>("aprovacao");
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<bool>("saved");
        QTest::newRow("approval, client's CNPJ") << 1 << "12" << false;
        QTest::newRow("approval, other CNPJ") << 1 << "99" << true;
        QTest::newRow("no approval, client's CNPJ") << 0 << "12" << true;
    }
    void placeCnpj()
    {
        QFETCH(int, aprovacao);
        QFETCH(QString, cnpj);
        QFETCH(bool, saved);
        TestDatabase &db = TestDatabase::instance();
        // Empties all places so the count at the end is only what this row saved.
        db.exec(QStringLiteral("DELETE FROM vanto_fin.local_entrega"));
        db.exec(QStringLiteral("UPDATE vanto.config_vanto SET aprovacao_limite_credito = :a"), {{QStringLiteral("a"), aprovacao}});
        TF_TelemarketingDetalhesCliente screen;
        screen.codigo_cliente = 12;
        screen.show();
        DialogScript script;
        // A refused save shows the CNPJ warning and then asks whether to save the changes,
        // answered No.
        if (!saved)
            script.expect(Dialogs::Kind::Warning, QStringLiteral("CNPJ Inválido !"))
                .expect(Dialogs::Kind::Confirmation, QStringLiteral("Deseja gravar os dados alterados ?"), QMessageBox::No);
        // Runs when b_adiciona opens the place dialog modally. It edits and saves the place, then
        // rejects the dialog; the 0 it returns stands as the dialog's result.
        script.onModal([&](QWidget *place) {
            DataSet *l = screen.details()->CDS_LocalEntrega;
            // The checks sit in a void lambda because QCOMPARE and QVERIFY expand to a bare
            // return, which cannot stand in a callback returning int.
            [&] {
                QCOMPARE(l->value(QStringLiteral("CODIGO_CLIENTE")).toDouble(), 12.0);
                QCOMPARE(l->value(QStringLiteral("CNPJ_COBRANCA")).toString(), QStringLiteral("12"));
                QCOMPARE(l->value(QStringLiteral("ENDERECO")), screen.details()->CDS_Cliente->value(QStringLiteral("ENDERECO")));
            }();
            l->setValue(QStringLiteral("CNPJ_COBRANCA"), cnpj);
            // The place is saved through the screen's control inside Dialogs::guarded. When
            // refused, the place dataset must still be in edit afterward.
            Dialogs::guarded([&] { screen.controle()->save(); });
            if (!saved)
                [&] { QVERIFY(l->isEditing()); }();
            // Rejecting closes the place dialog; a place already saved stays in the table.
            qobject_cast<QDialog *>(place)->reject();
            return 0;
        });
        screen.b_adiciona->click();
        VERIFY_SCRIPT(script);
        // One place for a save that went through, none for a refused one.
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_fin.local_entrega WHERE codigo_cliente = 12")).toInt(),
                 saved ? 1 : 0);
        screen.close();
    }

    // Each exact description maps to its two-letter code. A lowercase "principal" and an empty
    // text both give an empty code, so the match is case-sensitive.
    void phoneTypes_data()
    {
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("tipo");
        QTest::newRow("PR") << "Principal" << "PR";
        QTest::newRow("CO") << "Comercial" << "CO";
        QTest::newRow("RS") << "Residencial" << "RS";
        QTest::newRow("CE") << "Celular" << "CE";
        QTest::newRow("OU") << "Outros" << "OU";
        QTest::newRow("RC") << "Recado" << "RC";
        QTest::newRow("FX") << "Fax" << "FX";
        QTest::newRow("other text") << "principal" << "";
        QTest::newRow("empty") << "" << "";
    }
    void phoneTypes()
    {
        QFETCH(QString, descricao);
        QFETCH(QString, tipo);
        QCOMPARE(EntityContacts::tipoTelefone(descricao), tipo);
    }

    // A phone without a valid type is refused and stays in edit; with one it is
    // written at once with its code.
    void phoneWrittenByType()
    {
        // Phone contacts of entity 12. The dataset must be open as soon as the screen shows.
        TF_TelemarketingTelefoneEntidade screen;
        screen.id_entidade = 12;
        screen.show();
        DataSet *t = screen.contacts()->CDS_Telefones;
        QVERIFY(t->isActive());
        // Adding puts the phone dataset in edit with no type chosen yet.
        screen.b_adiciona->click();
        QVERIFY(t->isEditing());
        QTest::keyClicks(screen.edtNumero, QStringLiteral("33334444"));
        {
            DialogScript script;
            script.expect(Dialogs::Kind::Error, QStringLiteral("Tipo de Telefone inválido!"));
            // Closing is refused while the type is invalid; the error is shown and the row stays
            // in edit.
            QVERIFY(!screen.close());
            VERIFY_SCRIPT(script);
        }
        QVERIFY(t->isEditing());
        if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty())
            screen.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/contatos.png"));
        // setCurrentText does not emit activated, so the signal is emitted by hand for the screen
        // to take the chosen type.
        screen.cbTipo->setCurrentText(QStringLiteral("Celular"));
        screen.cbTipo->activated(screen.cbTipo->currentIndex());
        // Now the close succeeds and the phone is already written with code CE.
        QVERIFY(screen.close());
        QCOMPARE(adminValue(QStringLiteral("SELECT tipo_telefone || ':' || numero_telefone FROM vanto_ven.telefone_entidade"
                                           " WHERE id_entidade = 12")).toString(),
                 QStringLiteral("CE:33334444"));
    }
};

TM_TEST_MAIN(TestClientDetails)
#include "tst_clientdetails.moc"
